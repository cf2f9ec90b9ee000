#pragma once

// Helpers of the PDF writer tests: a filter that draws simple content, a
// report generator, and checks of written files.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

#include "pdf/writer/pdf_export.h"
#include "report/report.h"

namespace ledgrove::test {

// Draws every memo as its outline rectangle and every picture as a tiny
// image through the image registry, so the page code has real content.
class DrawingPdfExport : public TPDFExport {
public:
    int drawn = 0;
    int images = 0;
    bool throwInFinish = false;

protected:
    void DrawMemoView(TCustomMemoView& memo) override;
    void DrawViewAsImage(TView& view) override;
};

struct ReportSpec {
    int pages = 1;
    bool colourAndFrame = false;
    bool links = false;    // a web link and a page link on every page
    bool outline = false;  // one outline item per page
};

std::unique_ptr<TReport> makeReport(const ReportSpec& spec);

struct ToolResult {
    int exitCode = -1;
    QByteArray output;
};
ToolResult runTool(const QString& program, const QStringList& arguments);

// qpdf --check (with the password when given) and pdfinfo; failures are
// reported as gtest failures.
void expectValidPdf(const QString& path, const QByteArray& password = QByteArray());

// Structural byte checks: every xref offset points at its "n 0 obj" line,
// xref lines are 20 bytes, startxref points at "xref", every /Length
// equals the stream's bytes.
void expectConsistentLayout(const QByteArray& pdf);

QByteArray readFile(const QString& path);

// Sets the process's local time zone (a tz name such as "Asia/Kolkata") and
// restores the one before when it goes.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone);
    ~ScopedTimeZone();
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    QByteArray saved_;
    bool had_ = false;
};

// Object n, from its header line to its "endobj" (uncompressed documents).
QByteArray objectText(const QByteArray& pdf, int n);

// The data of a zlib-format (FlateDecode) stream; empty when it does not
// unpack.
QByteArray inflate(const QByteArray& data);

}  // namespace ledgrove::test
