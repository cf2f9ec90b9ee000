/*
 * Tests ReportProgress, the progress window that TTransactionPrinter reports to while it converts
 * to PDF, prepares a print preview or exports from that preview. The fixture sets English as the
 * language, installs a clock that advances on every reading, and fills a 200-row transaction
 * table. The `watched` wrapper passes each report on to the ReportProgress, records the label text
 * while the window is visible, and clicks Cancel at a chosen count. The tests then check the order
 * of the labels, that cancelling throws TReportCancelled, and that neither a partial file nor a
 * leftover window remains. A last test reads the window's texts in two languages.
 */
#include "app/dialogs/report_progress.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

#include "app/report/transaction_printer.h"
#include "framework/translation/translator.h"
#include "pdf/writer/pdf_export.h"
#include "platform/clock.h"
#include "platform/format_settings.h"
#include "platform/ui_services.h"
#include "report/preview_window.h"
#include "report/report.h"
#include "report/transaction_table.h"

namespace ledgrove {
namespace {

// A clock that moves on 30 ms at every reading, so work of a few pages
// takes long enough for the window.
class SteppingClock : public platform::Clock {
public:
    // Adds 30 to `ticks` before returning it, so successive readings give 1030, 1060, 1090 and so
    // on.
    std::uint32_t tickCount() const override { return ticks += 30; }
    platform::DateTime now() const override { return 45000; }
    // Mutable so the const tickCount can advance it; the fixture shares one clock, so readings
    // keep rising across all cases of a test.
    mutable std::uint32_t ticks = 1000;
};

class ReportProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window's texts in English, whatever the machine's language.
        resetTranslator();
        GetTranslator().SetLanguage(QStringLiteral("en"));
        // The fields must exist before CreateDataSet; 200 rows give the several pages that the
        // cancel-at-page-2 and more-than-3-pages checks need.
        test::addTransactionFields(table);
        table.CreateDataSet();
        test::fillGeneratedRows(table, 200);
    }

    // The progress callback, watching the window and clicking its Cancel
    // once `cancelAt` pages (or rows) are done (never when negative).
    std::function<bool(TReportWork, int, int)> watched(ReportProgress& progress, int cancelAt,
                                                       TReportWork cancelWork = TReportWork::Pages)
    {
        // Holds `progress` by reference, so the ReportProgress must outlive every call; `go` is
        // read before Cancel is clicked, so the click can only change what later calls return.
        return [this, &progress, cancelAt, cancelWork](TReportWork work, int done, int total) {
            const bool go = progress(work, done, total);
            if (TfmReportProgress* w = progress.window()) {
                if (w->isVisible()) labels << w->laProgress->text();
                // The work kind must match as well, so a Pages threshold ignores the Rows phase;
                // Cancel is clicked again on every later report past the threshold.
                if (cancelAt >= 0 && work == cancelWork && done >= cancelAt) w->btCancel->click();
            }
            return go;
        };
    }

    void TearDown() override { resetTranslator(); }

    // Declared before `scoped`, so the clock exists before ScopedClock installs it and outlives it
    // during destruction in reverse order.
    SteppingClock clock;
    platform::ScopedClock scoped{clock};
    platform::ScopedFormatSettings us{platform::FormatSettings::usEnglish()};
    TClientDataSet table;
    QStringList labels;
};

TEST_F(ReportProgressTest, ConvertToPdfShowsProgressAndCancelKeepsTheOldFile)
{
    const struct {
        int cancelAtPage;
    } cases[] = {{-1}, {2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cancelAtPage);
        labels.clear();
        // A fresh folder per case, so the listing below sees only this case's files.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("report.pdf"));
        {
            // Known content, so the cancelled case can show the old file was left as it was.
            QFile old(file);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old report");
        }
        ReportProgress progress;
        TTransactionPrinter printer;
        printer.OnProgress = watched(progress, c.cancelAtPage);
        const auto convert = [&] {
            printer.PDF(file, QStringLiteral("REP_PARSED_TRANSACTIONS"), QString(), &table);
        };
        QFile result(file);
        if (c.cancelAtPage < 0) {
            convert();
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            EXPECT_TRUE(result.readAll().startsWith("%PDF-1.5"));
            // The window is gone once the last page is written.
            EXPECT_EQ(progress.window(), nullptr);
        } else {
            // Cancelling surfaces as an exception thrown out of PDF, not as a return value.
            EXPECT_THROW(convert(), TReportCancelled);
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            EXPECT_EQ(result.readAll(), QByteArray("old report"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"report.pdf"})
                << "no half-written file stays behind";
        }
        // The pages are counted first, then written, and the window says so.
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_TRUE(labels.first().startsWith(QStringLiteral("Rows prepared: ")))
            << labels.first().toStdString();
        EXPECT_TRUE(labels.last().startsWith(QStringLiteral("Pages done: ")))
            << labels.last().toStdString();
        // With repeats dropped, more than two distinct texts means the label changed within the
        // work, not only at its first and last report.
        labels.removeDuplicates();
        EXPECT_GT(labels.size(), 2) << "the label follows the work";
    }
}

TEST_F(ReportProgressTest, PreviewShowsAfterItsProgressAndNotWhenCancelled)
{
    for (const int cancelAtRow : {-1, 100}) {
        SCOPED_TRACE(cancelAtRow);
        labels.clear();
        ReportProgress progress;
        bool shown = false;
        // SetPreviewRunner returns the runner it replaces, which is restored below; the runner
        // installed here takes the place of showing the preview.
        const auto previous = TTransactionPrinter::SetPreviewRunner([&](TPreviewWindow& window) {
            shown = true;
            EXPECT_EQ(progress.window(), nullptr) << "the progress window went first";
            EXPECT_GT(window.PageCount(), 3);
        });
        TTransactionPrinter printer;
        printer.OnProgress = watched(progress, cancelAtRow, TReportWork::Rows);
        const auto print = [&] {
            printer.Print(QStringLiteral("REP_PARSED_TRANSACTIONS"), QString(), &table);
        };
        if (cancelAtRow < 0)
            print();
        else
            EXPECT_THROW(print(), TReportCancelled);
        TTransactionPrinter::SetPreviewRunner(previous);
        EXPECT_EQ(shown, cancelAtRow < 0);
        ASSERT_FALSE(labels.isEmpty());
        // In both cases the last text seen is a row count: nothing from a page phase is recorded
        // on the way to the preview.
        EXPECT_TRUE(labels.last().startsWith(QStringLiteral("Rows prepared: ")))
            << labels.last().toStdString();
    }
}

TEST_F(ReportProgressTest, ExportFromThePreviewShowsProgressAndCancelLeavesNoFile)
{
    platform::ScopedRecordingUi ui;
    TPDFExport::SetDialogRunner([](TPDFExport&) { return int(platform::MrOk); });
    for (const int cancelAtPage : {-1, 2}) {
        SCOPED_TRACE(cancelAtPage);
        labels.clear();
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("exported.pdf"));
        std::weak_ptr<ReportProgress> made;
        TTransactionPrinter printer;
        // Each export gets a new ReportProgress owned by the callback returned here; `made`
        // watches it without keeping it alive.
        printer.ExportProgress = [&]() -> std::function<bool(TReportWork, int, int)> {
            auto progress = std::make_shared<ReportProgress>();
            made = progress;
            // Capturing `progress` as well as the watcher keeps the object `watch` refers to alive
            // exactly as long as the callback.
            return [progress, watch = watched(*progress, cancelAtPage)](
                       TReportWork work, int done, int total) { return watch(work, done, total); };
        };
        const auto previous = TTransactionPrinter::SetPreviewRunner([&](TPreviewWindow& window) {
            ui->saveAnswers = {file};
            if (cancelAtPage < 0)
                EXPECT_TRUE(window.Export());
            else
                EXPECT_THROW(window.Export(), TReportCancelled);
            EXPECT_TRUE(made.expired()) << "the export's window goes with the export";
        });
        // Print does not throw even in the cancelled case, because EXPECT_THROW inside the runner
        // catches the cancellation.
        printer.Print(QStringLiteral("REP_PARSED_TRANSACTIONS"), QString(), &table);
        TTransactionPrinter::SetPreviewRunner(previous);
        EXPECT_EQ(QFile::exists(file), cancelAtPage < 0);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), cancelAtPage < 0 ? 1 : 0)
            << "no half-written file stays behind";
        ASSERT_FALSE(labels.isEmpty()) << "the export showed its progress";
        EXPECT_TRUE(labels.last().startsWith(QStringLiteral("Pages done: ")))
            << labels.last().toStdString();
    }
    TPDFExport::SetDialogRunner(nullptr);
}

// The row text carries both counts, while the page text, asked for with a total of 0, carries
// none.
TEST(ReportProgressWindow, TextsComeFromTheLanguageFile)
{
    const struct {
        const char* language;
        const char* title;
        const char* rows;
        const char* pages;
    } cases[] = {
        {"en", "Preparing the report...", "Rows prepared: 5 of 10", "Pages done: 3"},
        {"de", "Bericht wird vorbereitet...", "Zeilen vorbereitet: 5 von 10", "Seiten fertig: 3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        resetTranslator();
        GetTranslator().SetLanguage(QString::fromLatin1(c.language));
        TfmReportProgress window;
        EXPECT_EQ(window.GetTranslateSectionName(), QStringLiteral("TfmReportProgress"));
        EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window.ProgressText(TReportWork::Rows, 5, 10), QString::fromUtf8(c.rows));
        EXPECT_EQ(window.ProgressText(TReportWork::Pages, 3, 0), QString::fromUtf8(c.pages));
    }
    resetTranslator();
}

}  // namespace
}  // namespace ledgrove
