// Prints the text of each page of a PDF as the engine's text page gives it
// (every character of the page in its order), a form feed after each page.
import { readFile } from "node:fs/promises";
import { PDFiumLibrary } from "@hyzyla/pdfium";

const library = await PDFiumLibrary.init();
const doc = await library.loadDocument(new Uint8Array(await readFile(process.argv[2])));
let out = "";
for (const page of doc.pages()) out += page.getText() + "\n\f";
doc.destroy();
library.destroy();
process.stdout.write(out);
