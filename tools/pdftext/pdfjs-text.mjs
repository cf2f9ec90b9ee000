// Prints the text of each page of a PDF as the browser viewer's text layer
// gives it: the text items in order, a line break where an item ends a line,
// a form feed after each page.
import { readFile } from "node:fs/promises";
import { getDocument } from "pdfjs-dist/legacy/build/pdf.mjs";

const data = new Uint8Array(await readFile(process.argv[2]));
const doc = await getDocument({ data, verbosity: 0, useSystemFonts: false }).promise;
let out = "";
for (let n = 1; n <= doc.numPages; ++n) {
  const page = await doc.getPage(n);
  const content = await page.getTextContent();
  for (const item of content.items) {
    if (item.str !== undefined) out += item.str + (item.hasEOL ? "\n" : "");
  }
  out += "\n\f";
}
process.stdout.write(out);
