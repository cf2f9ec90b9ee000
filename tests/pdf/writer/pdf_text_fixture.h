#pragma once

// Reports of memos for the text and font tests, their export into files
// kept under the artifacts, and the independent tools that read them back.

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

#include "pdf/writer/pdf_export.h"
#include "pdf/writer/pdf_test_support.h"
#include "report/report.h"
#include "report/report_view.h"

namespace ledgrove::test {

// One memo; what is not set keeps the engine's defaults.
struct MemoSpec {
    QString text;
    QString face = QStringLiteral("Arial");
    int size = 10;
    TFontStyles style = 0;
    THAlign hAlign = haLeft;
    TVAlign vAlign = vaTop;
    int rotation = 0;
    bool rtl = false;
    double left = 10;
    double top = 10;
    double width = 400;
    double height = 24;
};

std::unique_ptr<TMemoView> makeMemo(const MemoSpec& spec);

// A Letter page with 10 mm margins and one band holding the memos.
std::unique_ptr<TReport> makeMemoReport(const std::vector<MemoSpec>& memos);

// Exports into build/test-artifacts/pdf/<name>.pdf, checks the file with
// qpdf and pdfinfo and returns its path.
QString exportToArtifact(TReport& report, TPDFExport& filter, const QString& name);

// Number of "n 0 obj" headers in the file.
int objectCount(const QByteArray& pdf);

// pdftotext of the file, UTF-8 decoded.
QString extractedText(const QString& path, const QByteArray& password = QByteArray());

struct FontRow {
    QString name;
    QString type;
    bool embedded = false;
    bool subset = false;
    bool toUnicode = false;
};
// The rows of pdffonts.
std::vector<FontRow> listedFonts(const QString& path, const QByteArray& password = QByteArray());

}  // namespace ledgrove::test
