/*
 * Builds one-page reports from memo descriptions, exports them through a given TPDFExport into the
 * pdf artifact folder, and reads the results back with external tools. exportToArtifact validates
 * each file with expectValidPdf and passes the password those tools need. extractedText and
 * listedFonts run pdftotext and pdffonts through runTool and parse what they print, while
 * objectCount counts object headers in the raw bytes.
 */
#include "pdf_text_fixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include "pdf_test_support.h"
#include "report/draw_text.h"
#include "report/export_driver.h"
#include "report/prepared_page.h"
#include "support/test_env.h"

namespace ledgrove::test {

std::unique_ptr<TMemoView> makeMemo(const MemoSpec& spec)
{
    auto memo = std::make_unique<TMemoView>();
    memo->Memo = TextToLines(spec.text);
    memo->Font.Name = spec.face;
    memo->Font.Size = spec.size;
    memo->Font.Style = spec.style;
    memo->HAlign = spec.hAlign;
    memo->VAlign = spec.vAlign;
    memo->Rotation = spec.rotation;
    memo->RTLReading = spec.rtl;
    memo->Left = spec.left;
    memo->Top = spec.top;
    memo->Width = spec.width;
    memo->Height = spec.height;
    return memo;
}

std::unique_ptr<TReport> makeMemoReport(const std::vector<MemoSpec>& memos)
{
    auto report = std::make_unique<TReport>();
    report->Name = QStringLiteral("Memos");
    auto page = std::make_unique<TPreparedPage>();
    page->SetPaperSize(215.9, 279.4);
    page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 10;
    auto band = std::make_unique<TBand>();
    band->Width = 740;
    band->Height = 950;
    // All memos share one band of 740 by 950 and are placed by their own left and top within it.
    for (const MemoSpec& spec : memos) band->Add(makeMemo(spec));
    page->AddBand(std::move(band));
    report->PreparedPages.AddPage(std::move(page));
    return report;
}

QString exportToArtifact(TReport& report, TPDFExport& filter, const QString& name)
{
    const QString path =
        artifactDir(QStringLiteral("pdf")) + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // Removing any old file first means a failed export cannot leave a stale file behind that
    // passes the checks.
    QFile::remove(path);
    filter.FileName = path;
    filter.ShowDialog = false;
    EXPECT_TRUE(ExportReport(report, filter)) << name.toStdString();
    // The user password is passed when set, else the owner password; expectValidPdf tries it in
    // both roles.
    expectValidPdf(path,
                   filter.UserPassword.isEmpty() ? filter.OwnerPassword : filter.UserPassword);
    return path;
}

int objectCount(const QByteArray& pdf)
{
    // Counts headers that follow a newline and end in CRLF. Latin-1 maps each byte to one
    // character, so binary stream data cannot break the match.
    static const QRegularExpression header(QStringLiteral("\\n\\d+ 0 obj\\r\\n"));
    return int(QString::fromLatin1(pdf).count(header));
}

QString extractedText(const QString& path, const QByteArray& password)
{
    QStringList args = {QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    // The password is offered only as the user password.
    if (!password.isEmpty()) args << QStringLiteral("-upw") << QString::fromLatin1(password);
    // The final "-" sends the text to standard output, which runTool captures.
    const ToolResult r = runTool(QStringLiteral("pdftotext"), args << path << QStringLiteral("-"));
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    return QString::fromUtf8(r.output);
}

std::vector<FontRow> listedFonts(const QString& path, const QByteArray& password)
{
    QStringList args;
    if (!password.isEmpty()) args << QStringLiteral("-upw") << QString::fromLatin1(password);
    const ToolResult r = runTool(QStringLiteral("pdffonts"), args << path);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    std::vector<FontRow> rows;
    const QList<QByteArray> lines = r.output.split('\n');
    // The name fills the first 36 columns (it may hold blanks); the rest is
    // type (may hold blanks), encoding, emb, sub, uni, object, generation.
    for (qsizetype i = 2; i < lines.size(); ++i) {
        const QString line = QString::fromUtf8(lines[i]);
        if (line.trimmed().isEmpty()) continue;
        // The last six columns are fixed fields, so everything before them is the type, rejoined
        // with single spaces. For example, "CID TrueType Identity-H yes yes yes 12 0" gives n = 8
        // and type "CID TrueType". Rows with fewer than 7 columns are skipped.
        const QStringList cols = line.mid(37).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cols.size() < 7) continue;
        const qsizetype n = cols.size();
        FontRow row;
        row.name = line.left(36).trimmed();
        row.type = QStringList(cols.mid(0, n - 6)).join(QLatin1Char(' '));
        row.embedded = cols[n - 5] == QLatin1String("yes");
        row.subset = cols[n - 4] == QLatin1String("yes");
        row.toUnicode = cols[n - 3] == QLatin1String("yes");
        rows.push_back(row);
    }
    return rows;
}

}  // namespace ledgrove::test
