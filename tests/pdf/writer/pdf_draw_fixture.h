#pragma once

// A PDF export with one open page, so that single views can be drawn and
// the content they add compared line by line.

#include <QBuffer>
#include <QByteArray>
#include <QList>

#include "pdf/writer/pdf_export.h"
#include "report/prepared_page.h"
#include "report/report_view.h"

namespace ledgrove::test {

class PageDrawer {
public:
    // A page 792 points high (1056 pixels) and 612 wide. With 10 mm margins
    // PdfX(x) = x * 0.75 + 0.5 and PdfY(y) = 791.5 - y * 0.75.
    explicit PageDrawer(double margins = 10)
    {
        buffer.open(QIODevice::WriteOnly);
        pdf.Stream = &buffer;
        page.Width = 816;
        page.Height = 1056;
        page.LeftMargin = page.TopMargin = page.RightMargin = page.BottomMargin = margins;
        pdf.Start();
        pdf.StartPage(page, 0);
    }

    // Content lines the view adds to the page.
    QList<QByteArray> draw(TView& view)
    {
        const qsizetype before = pdf.OutStream->bytes.size();
        pdf.ExportObject(view);
        QByteArray added = pdf.OutStream->bytes.mid(before);
        if (added.endsWith("\r\n")) added.chop(2);
        if (added.isEmpty()) return {};
        QList<QByteArray> lines = added.split('\n');
        for (QByteArray& l : lines)
            if (l.endsWith('\r')) l.chop(1);
        return lines;
    }

    QBuffer buffer;
    TPDFExport pdf;
    TPreparedPage page;
};

}  // namespace ledgrove::test
