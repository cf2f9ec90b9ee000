/*
 * Tests the report preview: RenderPreparedPage's painting of each kind of view and its visibility
 * rules. It also covers TPreviewWindow's paging, zooming, export through a handed filter, printing
 * to printers and files, translated toolbar, keyboard use and memory use over a long report. Pages
 * come either fully prepared from makeReport or on demand through a TPageSource. CountingSource
 * records each page made, so tests can check that only pages in view are built and that printing
 * or exporting builds each page once. Screenshots and PDFs are saved to an artifact folder and
 * checked by pixel counts and by the pdfinfo, pdftotext and pdffonts tools.
 */
#include "report/preview_window.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <functional>
#include <numeric>
#include <set>

#include "framework/translation/toolkit_language.h"
#include "platform/clock.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/sanitizer.h"
#include "platform/ui_services.h"
#include "report/draw_text.h"
#include "report/export_filter.h"
#include "report/preview_pages.h"
#include "report/preview_painter.h"
#include "report/report_dataset.h"
#include "report/report_preparer.h"
#include "report/transaction_table.h"
#include "support/test_env.h"

#ifdef LEDGROVE_UNDER_SANITIZER
// The sanitizer's allocator serves the heap; it counts what is in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace ledgrove {
namespace {

// Records the export calls; can fail on the first object.
class RecordingFilter : public TCustomExportFilter {
public:
    // Logs Start, each page as "page N" with its 0-based index, each object's name except the page
    // background, and Finish.
    QString Description() const override { return QStringLiteral("Recording writer"); }
    bool Start() override
    {
        calls << "Start";
        return true;
    }
    void ExportObject(TReportComponent& object) override
    {
        // With fail set, the first object throws before anything is logged for it.
        if (fail) throw Error(QStringLiteral("disk full"));
        if (object.Name != QLatin1String("_pagebackground")) calls << object.Name;
    }
    void Finish() override { calls << "Finish"; }
    void FinishPage(TPreparedPage&, int) override {}
    void StartPage(TPreparedPage&, int index) override
    {
        calls << QStringLiteral("page %1").arg(index);
    }
    QStringList calls;
    bool fail = false;
};

constexpr TColor kRed = rgbColor(255, 0, 0);
constexpr TColor kBlue = rgbColor(0, 0, 255);

// Page `p` of `pages` Letter pages, with one object of every kind at known
// places (band at 100,100 from the paper's corner).
std::unique_ptr<TPreparedPage> makePage(int p, int pages)
{
    {
        // Letter paper in millimetres, with 10-millimetre margins all round.
        auto page = std::make_unique<TPreparedPage>();
        page->SetPaperSize(215.9, 279.4);
        page->LeftMargin = page->TopMargin = page->RightMargin = page->BottomMargin = 10;
        auto band = std::make_unique<TBand>();
        band->Name = QStringLiteral("band");
        // Views measure from the page, which the driver places at its margins.
        band->Left = 100 - 10 * kPixelsPerMillimetre;
        band->Top = 100 - 10 * kPixelsPerMillimetre;
        // The views below are placed relative to the band, whose corner lands at 100,100 on the
        // image. So the red square covers x 100 to 180 and y 160 to 240, and its pixel at 140,200
        // is checked.
        band->Width = 600;
        band->Height = 400;

        auto memo = std::make_unique<TMemoView>();
        memo->Name = QStringLiteral("memo");
        memo->Width = 300;
        memo->Height = 40;
        // 20-point bold text in an all-round frame, giving ink in the strip checked at 105,105.
        memo->Memo << QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages);
        memo->Font.Size = 20;
        memo->Font.Style = fsBold;
        memo->Frame.Typ = ftAll;
        band->Add(std::move(memo));

        auto shape = std::make_unique<TShapeView>();
        shape->Name = QStringLiteral("shape");
        shape->Top = 60;
        shape->Width = 80;
        shape->Height = 80;
        shape->Color = kRed;
        band->Add(std::move(shape));

        // The ellipse spans x 200 to 280 and y 160 to 240. Its centre 240,200 is blue, while
        // 203,163, inside the box but outside the curve, stays white.
        auto ellipse = std::make_unique<TShapeView>();
        ellipse->Name = QStringLiteral("ellipse");
        ellipse->Shape = skEllipse;
        ellipse->Left = 100;
        ellipse->Top = 60;
        ellipse->Width = 80;
        ellipse->Height = 80;
        ellipse->Color = kBlue;
        band->Add(std::move(ellipse));

        // A horizontal 3-pixel line at y 200, from x 300 to 450, ending in a solid arrow head.
        auto line = std::make_unique<TLineView>();
        line->Name = QStringLiteral("line");
        line->Left = 200;
        line->Top = 100;
        line->Width = 150;
        line->Height = 0;
        line->Frame.Width = 3;
        line->ArrowEnd = true;
        line->ArrowSolid = true;
        band->Add(std::move(line));

        // The check box covers x 480 to 520 and y 160 to 200, where the check mark's ink is
        // counted.
        auto box = std::make_unique<TCheckBoxView>();
        box->Name = QStringLiteral("check");
        box->Left = 380;
        box->Top = 60;
        box->Width = 40;
        box->Height = 40;
        box->Frame.Typ = ftAll;
        band->Add(std::move(box));

        // A 6 by 6 green image stretched over 60 by 60, at x 550 to 610 and y 160 to 220, so
        // 580,190 is green.
        auto picture = std::make_unique<TPictureView>();
        picture->Name = QStringLiteral("picture");
        picture->Left = 450;
        picture->Top = 60;
        picture->Width = 60;
        picture->Height = 60;
        QImage green(6, 6, QImage::Format_RGB32);
        green.fill(QColor(0, 200, 0));
        picture->Picture = green;
        band->Add(std::move(picture));

        // A memo on a yellow fill turned by 90 degrees, covering x 640 to 680 and y 100 to 300,
        // where the sideways text is counted.
        auto rotated = std::make_unique<TMemoView>();
        rotated->Name = QStringLiteral("rotated");
        rotated->Left = 540;
        rotated->Top = 0;
        rotated->Width = 40;
        rotated->Height = 200;
        rotated->Rotation = 90;
        rotated->Color = rgbColor(255, 255, 0);
        rotated->Memo << QStringLiteral("Sideways");
        band->Add(std::move(rotated));

        page->AddBand(std::move(band));
        return page;
    }
}

// Each of the `pages` pages shows its own number and the total in its memo.
std::unique_ptr<TReport> makeReport(int pages)
{
    auto report = std::make_unique<TReport>();
    report->Description = QStringLiteral("Preview test");
    for (int p = 0; p < pages; ++p) report->PreparedPages.AddPage(makePage(p, pages));
    return report;
}

// Pages made on demand from makePage, noting each page made.
class CountingSource : public TPageSource {
public:
    // PageSize builds a throwaway page without recording it, so only MakePage counts as making a
    // page.
    CountingSource(int count, std::vector<int>& made) : count_(count), made_(made) {}
    int Count() const override { return count_; }
    QSizeF PageSize(int index) const override
    {
        const auto page = makePage(index, count_);
        return QSizeF(page->Width, page->Height);
    }
    std::unique_ptr<TPreparedPage> MakePage(int index) override
    {
        made_.push_back(index);
        return makePage(index, count_);
    }

private:
    int count_;
    std::vector<int>& made_;
};

// A grey level below 100 of 255 counts as ink.
bool isDark(QRgb c)
{
    return qGray(c) < 100;
}

// Dark pixels inside a box of the image.
int darkPixels(const QImage& image, QRect box)
{
    int n = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (isDark(image.pixel(x, y))) ++n;
    return n;
}

// The paper in a shot of the pages area: the box of its white pixels and
// the ink on it.
struct Paper {
    QRect box;
    int ink = 0;
};

// The box is the bounding rectangle of every pure white pixel, so white elsewhere in the shot
// would widen it. A shot with no white gives an empty box and no ink.
Paper paperIn(const QImage& shot)
{
    int left = shot.width(), right = -1, top = shot.height(), bottom = -1;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != qRgb(255, 255, 255)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    Paper paper;
    if (right < left) return paper;
    paper.box = QRect(QPoint(left, top), QPoint(right, bottom));
    paper.ink = darkPixels(shot, paper.box);
    return paper;
}

TEST(PreviewPainter, PaintsEveryKindAtItsPlaceAndKeepsTheMarginsBlank)
{
    auto report = makeReport(1);
    const TPreparedPage& page = *report->PreparedPages.Page(0);
    const QImage image = RenderPreparedPage(page, 1.0);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), 816);  // Letter at 96 per inch
    EXPECT_EQ(image.height(), 1056);
    ASSERT_TRUE(image.save(QDir(test::artifactDir("preview")).filePath("page_kinds.png")));

    EXPECT_EQ(image.pixel(140, 200), QColor(255, 0, 0).rgb());    // rectangle fill
    EXPECT_EQ(image.pixel(240, 200), QColor(0, 0, 255).rgb());    // ellipse centre
    EXPECT_EQ(image.pixel(203, 163), QColor(Qt::white).rgb());    // outside the ellipse
    EXPECT_EQ(image.pixel(580, 190), QColor(0, 200, 0).rgb());    // stretched picture
    EXPECT_EQ(image.pixel(645, 120), QColor(255, 255, 0).rgb());  // rotated memo's fill
    EXPECT_GT(darkPixels(image, QRect(105, 105, 290, 30)), 100);  // memo text
    EXPECT_GT(darkPixels(image, QRect(300, 195, 50, 10)), 50);    // line and arrow head
    EXPECT_GT(darkPixels(image, QRect(485, 165, 30, 30)), 20);    // check mark
    EXPECT_GT(darkPixels(image, QRect(630, 110, 30, 180)), 30);   // sideways text
    EXPECT_EQ(darkPixels(image, QRect(0, 0, 816, 37)), 0);        // top margin
    EXPECT_EQ(darkPixels(image, QRect(0, 600, 816, 456)), 0);     // below the band

    // At zoom 2 every coordinate doubles, so the red square's 140,200 moves to 280,400.
    const QImage twice = RenderPreparedPage(page, 2.0);
    EXPECT_EQ(twice.width(), 1632);
    EXPECT_EQ(twice.pixel(280, 400), QColor(255, 0, 0).rgb());
    // A zoom of 0 gives a null image.
    EXPECT_TRUE(RenderPreparedPage(page, 0).isNull());
    EXPECT_TRUE(RenderPreparedPage(page, 1e6).isNull());  // refused, not allocated
}

TEST(PreviewPainter, ViewsShowWhereTheirVisibilityAllows)
{
    // Each case sets a shape's Visibility flags, Printable and Visible, and says whether its red
    // fill shows at 30,30 in the preview and in print. Here Visible false hides it everywhere,
    // Printable false hides it only from print, and each target needs its own Visibility flag.
    struct Case {
        const char* name;
        TVisibilityTypes visibility;
        bool printable;
        bool visible;
        bool inPreview;
        bool inPrint;
    };
    const Case cases[] = {
        {"everywhere", vsPreview | vsExport | vsPrint, true, true, true, true},
        {"preview only", vsPreview, true, true, true, false},
        {"print only", vsPrint, true, true, false, true},
        {"not printable", vsPreview | vsPrint, false, true, true, false},
        {"invisible", vsPreview | vsPrint, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPreparedPage page;
        page.SetPaperSize(50, 50);
        auto band = std::make_unique<TBand>();
        auto shape = std::make_unique<TShapeView>();
        shape->Left = 10;
        shape->Top = 10;
        shape->Width = 50;
        shape->Height = 50;
        shape->Color = kRed;
        shape->Visibility = c.visibility;
        shape->Printable = c.printable;
        shape->Visible = c.visible;
        band->Add(std::move(shape));
        page.AddBand(std::move(band));
        const QRgb red = QColor(255, 0, 0).rgb();
        EXPECT_EQ(RenderPreparedPage(page, 1, PaintTarget::Preview).pixel(30, 30) == red,
                  c.inPreview);
        EXPECT_EQ(RenderPreparedPage(page, 1, PaintTarget::Print).pixel(30, 30) == red, c.inPrint);
    }
}

class PreviewWindowTest : public ::testing::Test {
protected:
    // Each test gets a fresh three-page report and filter. They outlive any window declared in the
    // test body, which is destroyed first.
    std::unique_ptr<TReport> report = makeReport(3);
    RecordingFilter filter;
};

TEST_F(PreviewWindowTest, WholePageShowsEachLineAsLaidOut)
{
    // A long line in a memo much wider than it: at the whole-page zoom its
    // ink ends where the layout ends it, not further (where a memo of its
    // own width would cut it off).
    const QString text =
        QStringLiteral("Hardware store, main street branch - invoice 2021-0042 paid");
    // `end` is in report pixels: the memo's absolute left plus its GapX plus the width the shared
    // TDrawText gives the text in the memo's font. Lock and Unlock bracket the use of the shared
    // instance.
    TReport one;
    auto page = std::make_unique<TPreparedPage>();
    page->SetPaperSize(215.9, 279.4);
    auto band = std::make_unique<TBand>();
    band->Width = 760;
    band->Height = 100;
    auto memo = std::make_unique<TMemoView>();
    memo->Left = 20;
    memo->Top = 20;
    memo->Width = 720;
    memo->Height = 30;
    memo->Font.Size = 9;
    memo->Memo << text;
    TDrawText& layout = TDrawText::Instance();
    layout.Lock();
    layout.SetFont(memo->Font);
    layout.SetGaps(0, 0, 2);
    const double end = memo->AbsLeft() + memo->GapX + layout.TextWidth(text);
    layout.Unlock();
    band->Add(std::move(memo));
    page->AddBand(std::move(band));
    const double pageWidth = page->Width;
    one.PreparedPages.AddPage(std::move(page));

    // As on a desktop that hints its fonts fully.
    const QFont desktop = QApplication::font();
    QFont hinted = desktop;
    hinted.setHintingPreference(QFont::PreferFullHinting);
    QApplication::setFont(hinted);
    // Restore puts the desktop font back when the test leaves, even after a failed ASSERT.
    struct Restore {
        QFont font;
        ~Restore() { QApplication::setFont(font); }
    } restore{desktop};
    // With no filter the window has no export. FitWholePage shrinks the page to fit the 900 by 700
    // window.
    TPreviewWindow window(one, nullptr);
    window.resize(900, 700);
    window.show();
    window.FitWholePage();
    QApplication::processEvents();
    const QImage shot = window.PreviewWidget()->grab().toImage();
    // The page is the widest run of white; the line the dark pixels on it.
    const QRect paper = paperIn(shot).box;
    const int left = paper.left(), right = paper.right(), top = paper.top();
    int inkEnd = -1;
    ASSERT_LT(left, right);
    // The line lies in the page's top tenth, inside its edges.
    for (int y = top; y < top + (right - left) / 10; ++y)
        for (int x = left; x < right; ++x)
            if (qGray(shot.pixel(x, y)) < 160) inkEnd = std::max(inkEnd, x);
    // scale is screen pixels per report pixel: the paper's width on screen over the page's width.
    // The test needs the page shrunk below 0.9.
    const double scale = double(right - left + 1) / pageWidth;
    ASSERT_LT(scale, 0.9) << "the whole page is smaller than its pixels";
    shot.save(QDir(test::artifactDir("preview")).filePath("whole_page_line.png"));
    // The ink's right edge, turned back into report pixels, must match `end` within two screen
    // pixels' worth plus two. At a scale of 0.5 that is 6 report pixels.
    EXPECT_NEAR((inkEnd + 1 - left) / scale, end, 2 / scale + 2);
}

// Paging is clamped to 1..PageCount, so SetPageNo(99) on three pages shows page 3. Zoom steps by
// 1.25: from 1.0, in once and out twice gives 0.8, and any zoom is capped at 8.
TEST_F(PreviewWindowTest, OpensWithEveryPageAndPagesThroughThem)
{
    {
        TPreviewWindow window(*report, &filter);
        // The window is the report's Preview while it lives. The check after the scope shows the
        // link is cleared when the window is destroyed.
        EXPECT_EQ(report->Preview, &window);
        window.show();
        EXPECT_EQ(window.PageCount(), 3);
        EXPECT_EQ(window.PreviewWidget()->PageCount(), 3);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Preview test"));
        EXPECT_EQ(window.PageNo(), 1);
        window.NextPage();
        EXPECT_EQ(window.PageNo(), 2);
        window.LastPage();
        EXPECT_EQ(window.PageNo(), 3);
        window.NextPage();
        EXPECT_EQ(window.PageNo(), 3);
        window.FirstPage();
        window.PriorPage();
        EXPECT_EQ(window.PageNo(), 1);
        window.SetPageNo(99);
        EXPECT_EQ(window.PageNo(), 3);

        window.SetZoom(1.0);
        window.ZoomIn();
        EXPECT_NEAR(window.Zoom(), 1.25, 1e-9);
        window.ZoomOut();
        window.ZoomOut();
        EXPECT_NEAR(window.Zoom(), 0.8, 1e-9);
        window.SetZoom(1000);
        EXPECT_LE(window.Zoom(), 8.0);
    }
    EXPECT_EQ(report->Preview, nullptr);
}

// The export action takes its text from the filter's Description and sits on the toolbar.
TEST_F(PreviewWindowTest, ExportButtonRunsTheHandedFilter)
{
    TPreviewWindow window(*report, &filter);
    QAction* exportAction = window.ExportAction();
    ASSERT_NE(exportAction, nullptr);
    EXPECT_EQ(exportAction->text(), QStringLiteral("Recording writer"));
    EXPECT_TRUE(window.ToolBar()->actions().contains(exportAction));

    filter.ShowDialog = false;
    exportAction->trigger();
    EXPECT_EQ(filter.calls.first(), QStringLiteral("Start"));
    // Three pages with one memo each give three memo entries, and page indexes start at 0, so
    // "page 2" is the third page.
    EXPECT_EQ(filter.calls.count(QStringLiteral("memo")), 3);
    EXPECT_TRUE(filter.calls.contains(QStringLiteral("page 2")));
    EXPECT_EQ(filter.calls.last(), QStringLiteral("Finish"));

    // "Current page" asks the window which page it shows.
    filter.calls.clear();
    // With CurPage set, only the page the window shows is exported: page 2 is index 1.
    filter.CurPage = true;
    window.SetPageNo(2);
    EXPECT_TRUE(window.Export());
    EXPECT_EQ(filter.calls.mid(0, 2), QStringList({"Start", "page 1"}));
    EXPECT_EQ(filter.calls.count(QStringLiteral("memo")), 1);
}

// A direct Export throws the filter's Error. The toolbar action instead shows the message in a
// message box, recorded with style 16.
TEST_F(PreviewWindowTest, FailedExportFromTheMenuIsShownNotThrown)
{
    platform::ScopedRecordingUi ui;
    TPreviewWindow window(*report, &filter);
    filter.ShowDialog = false;
    filter.fail = true;
    EXPECT_THROW(window.Export(), Error);
    window.ExportAction()->trigger();
    ASSERT_EQ(ui->messages.size(), 1u);
    EXPECT_EQ(ui->messages[0].text, QStringLiteral("disk full"));
    EXPECT_EQ(ui->messages[0].style, 16);
}

// ExportProgress builds a fresh callback for each export, and each returns false at its second
// call, stopping the export with TReportCancelled. The direct export and the one from the action
// make four calls in all. The action passes over the stop without a message. The report's own
// OnProgress is not called during either export but answers again afterwards.
TEST_F(PreviewWindowTest, AnExportReportsToItsOwnProgressAndAStopFromTheMenuIsSilent)
{
    platform::ScopedRecordingUi ui;
    TPreviewWindow window(*report, &filter);
    filter.ShowDialog = false;
    int reportCalls = 0, exportCalls = 0;
    report->OnProgress = [&](TReportWork, int, int) { return ++reportCalls > 0; };
    window.ExportProgress = [&] {
        return [&, calls = 0](TReportWork work, int, int) mutable {
            EXPECT_EQ(work, TReportWork::Pages);
            ++exportCalls;
            return ++calls < 2;  // each export stops at its second page
        };
    };
    EXPECT_THROW(window.Export(), TReportCancelled);
    window.ExportAction()->trigger();
    EXPECT_TRUE(ui->messages.empty()) << "a stop asked for is no failure to report";
    EXPECT_EQ(exportCalls, 4);
    EXPECT_EQ(reportCalls, 0);
    // The report's own callback is back once the export is over.
    report->ReportProgress(TReportWork::Pages, 0, 1);
    EXPECT_EQ(reportCalls, 1);
}

TEST_F(PreviewWindowTest, WithoutAFilterThereIsNoExport)
{
    // Without a filter there is no export action, and Export returns false.
    TPreviewWindow window(*report, nullptr);
    EXPECT_EQ(window.ExportAction(), nullptr);
    EXPECT_FALSE(window.Export());
}

// The statement report as the program prints it, its rows from `fill`, its
// pages made as Print makes them: each laid out when it is shown.
struct StatementReport {
    // clock is declared before fixed, which refers to it, and the format settings follow. The
    // members are destroyed in reverse order, so the report goes first and the fixed clock and
    // settings last.
    explicit StatementReport(const std::function<void(TClientDataSet&)>& fill)
    {
        clock.current = platform::encodeDate(2024, 3, 1);
        test::addTransactionFields(table);
        table.CreateDataSet();
        fill(table);
        adapter.UserName = QStringLiteral("ReportDB");
        adapter.DataSet = &table;
        // The adapter is named and bound to the table before the template is loaded and the
        // adapter added. PrepareReportOnDemand then leaves each page to be laid out when shown.
        report.LoadFromResource(QStringLiteral("REP_PARSED_TRANSACTIONS"));
        report.AddDataSet(&adapter);
        PrepareReportOnDemand(report);
    }
    platform::FakeClock clock;
    platform::ScopedClock fixed{clock};
    platform::ScopedFormatSettings us{platform::FormatSettings::usEnglish()};
    TClientDataSet table;
    TDBDataset adapter;
    TReport report;
};

// Some rows in scripts the template's face lacks.
class StatementPreviewTest : public ::testing::Test {
protected:
    // Four rows with Chinese, Devanagari, Greek and Cyrillic payees on consecutive days, with
    // amounts out of 10.5, 21, 31.5 and 42, followed by 80 generated rows.
    StatementReport statement{[](TClientDataSet& table) {
        const char* const payees[] = {"中国银行", "नमस्ते दुकान", "Καφενείο", "Кафе"};
        for (int i = 0; i < 4; ++i) {
            test::TestRow r;
            r.date = platform::encodeDate(2023, 12, 28 + i);
            r.out = 10.5 * (i + 1);
            r.payee = QString::fromUtf8(payees[i]);
            r.memo = QStringLiteral("Memo %1").arg(i);
            test::appendRow(table, r);
        }
        test::fillGeneratedRows(table, 80);
    }};
    TReport& report = statement.report;
};

// At actual size and as whole pages, saved for a look and checked for what
// they show: the paper at its size, with the statement's text on it.
TEST_F(StatementPreviewTest, ScreenshotsShowThePageAtItsZoom)
{
    // For each shot the view's area is cut out of the window's grab at the device pixel ratio, and
    // the paper is found in it as white pixels.
    TPreviewWindow window(report, nullptr);
    window.resize(900, 700);
    window.show();
    const QWidget* view = window.PreviewWidget()->viewport();
    const QDir dir(test::artifactDir("preview"));
    struct Shot {
        const char* file;
        std::function<void()> zoom;
        bool whole;
    };
    const Shot shots[] = {{"statement_100.png", [&] { window.SetZoom(1.0); }, false},
                          {"statement_whole_page.png", [&] { window.FitWholePage(); }, true}};
    for (const Shot& s : shots) {
        SCOPED_TRACE(s.file);
        s.zoom();
        QApplication::processEvents();
        const QImage shot = window.grab().toImage();
        ASSERT_TRUE(shot.save(dir.filePath(QString::fromLatin1(s.file))));
        const double ratio = shot.devicePixelRatio();
        ASSERT_EQ(shot.size(), window.size() * ratio);
        const QRect area(view->mapTo(&window, QPoint()) * ratio, view->size() * ratio);
        const QImage pages = shot.copy(area);
        const Paper paper = paperIn(pages);
        ASSERT_TRUE(paper.box.isValid()) << "no paper in view";
        EXPECT_GT(paper.ink, 500) << "the page shows no text";
        const double pixels = ratio * view->logicalDpiY() / 96.0;  // per report pixel
        if (s.whole) {
            // All of the Letter page, grey all round it.
            EXPECT_NEAR(double(paper.box.height()) / paper.box.width(), 1056.0 / 816, 0.01);
            EXPECT_GT(paper.box.top(), 0);
            EXPECT_LT(paper.box.bottom(), pages.height() - 1);
            EXPECT_GT(paper.box.height(), pages.height() * 0.9);
        } else {
            // At actual size the paper is 816 report pixels wide, times the screen's logical DPI
            // over 96 and the pixel ratio. It runs past the bottom of the view.
            EXPECT_NEAR(paper.box.width(), 816 * pixels, 2);
            EXPECT_EQ(paper.box.bottom(), pages.height() - 1) << "the page runs on below";
        }
    }
}

// Reads the "Pages:" line from pdfinfo. Gives -1 if the tool fails, takes more than 30 seconds or
// prints no such line.
int pdfPages(const QString& file)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    if (!info.waitForFinished(30000) || info.exitCode() != 0) return -1;
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// Gives the tool's standard output, or an empty text if it fails or takes more than 30 seconds.
QString toolOutput(const QString& tool, const QStringList& arguments)
{
    QProcess run;
    run.start(tool, arguments);
    if (!run.waitForFinished(30000) || run.exitCode() != 0) return QString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

// Pages `first` to `last` printed as a printer here is handed them: onto a
// PDF paint engine, the print system's input. Its path, or empty when the
// device did not start.
QString printedOnPdfEngine(const TPreparedPages& pages, const QString& name, int first = 0,
                           int last = -1)
{
    const QString file = QDir(test::artifactDir("preview")).filePath(name);
    // Any earlier file is removed first. A `last` below 0 means through the final page.
    QFile::remove(file);
    QPdfWriter device(file);
    // 1200 dots an inch.
    device.setResolution(1200);
    return PrintPreparedPages(device, pages, first, last < 0 ? pages.Count() - 1 : last)
               ? file
               : QString();
}

// The title, the last generated payee, the last page's footer and the Greek and Cyrillic payees
// must come out as text. LiberationSans must be embedded, and the file must stay under 30,000
// bytes a page.
TEST_F(StatementPreviewTest, PrintedPagesCarryTheirTextInEmbeddedFonts)
{
    const QString file = printedOnPdfEngine(report.PreparedPages, "statement_printed.pdf");
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(pdfPages(file), report.PreparedPages.Count());
    const QString text = toolOutput(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    for (const char* expected : {"Transactions", "Payee 79", "Page 4 of 4", "Καφενείο", "Кафе"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    const QString fonts = toolOutput(QStringLiteral("pdffonts"), {file});
    EXPECT_TRUE(fonts.contains(QStringLiteral("LiberationSans"))) << fonts.toStdString();
    // Text, not each glyph's outline.
    EXPECT_LT(QFileInfo(file).size(), 30000 * report.PreparedPages.Count());
    // Each on its Letter paper, at no margin.
    const QString info = toolOutput(QStringLiteral("pdfinfo"), {file});
    // 612 by 792 points is the Letter size.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size: +612 x 792 pts"))))
        << info.toStdString();
}

// A long report whose pages are made on demand.
class OnDemandPreviewTest : public ::testing::Test {
protected:
    // The source makes no page until asked, so `made` lists every page built, in order.
    OnDemandPreviewTest()
    {
        report.Description = QStringLiteral("Long report");
        report.PreparedPages.SetSource(std::make_unique<CountingSource>(kPages, made));
    }
    // The pages painted while `work` runs and the window is painted again.
    std::set<int> paintedBy(TPreviewWindow& window, const std::function<void()>& work)
    {
        // pagePainted is connected only around `work`, the queued events and a forced repaint, so
        // `painted` holds just the 0-based pages shown by that step.
        std::set<int> painted;
        const QMetaObject::Connection watch = QObject::connect(
            window.PreviewWidget(), &TPreviewPages::pagePainted, [&](int i) { painted.insert(i); });
        work();
        QApplication::processEvents();
        window.PreviewWidget()->viewport()->repaint();
        QObject::disconnect(watch);
        return painted;
    }
    static QString pageBox(const TPreviewWindow& window)
    {
        return window.findChild<QLineEdit*>(QStringLiteral("pageBox"))->text();
    }

    static constexpr int kPages = 5000;
    TReport report;
    std::vector<int> made;
};

TEST_F(OnDemandPreviewTest, KnowsEveryPageAtOnceAndPaintsOnlyThoseInView)
{
    TPreviewWindow window(report, nullptr);
    EXPECT_EQ(window.PageCount(), kPages);
    EXPECT_EQ(pageBox(window), QStringLiteral("1"));
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("pageCount"))->text(),
              QStringLiteral("/ 5000"));
    EXPECT_TRUE(made.empty()) << "no page is made before it is shown";
    window.resize(900, 700);
    window.show();
    struct Case {
        const char* name;
        std::function<void()> work;
        int page;
        int most;  // pages in view at most
    };
    // `most` bounds both how many pages are painted and how far apart their indexes are; at a
    // tenth of actual size up to seven pages show. Every page made during a case must also have
    // been painted, so nothing out of view is built.
    const Case cases[] = {
        {"page width", [&] { window.FitPageWidth(); }, 1, 2},
        {"whole page", [&] { window.FitWholePage(); }, 1, 2},
        {"next page", [&] { window.NextPage(); }, 2, 2},
        {"page 4000", [&] { window.SetPageNo(4000); }, 4000, 2},
        {"actual size", [&] { window.SetZoom(1.0); }, 4000, 2},
        {"a tenth", [&] { window.SetZoom(0.1); }, 4000, 7},
        {"last page", [&] { window.LastPage(); }, 5000, 7},
        {"first page", [&] { window.FirstPage(); }, 1, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        made.clear();
        const std::set<int> painted = paintedBy(window, c.work);
        EXPECT_EQ(window.PageNo(), c.page);
        EXPECT_EQ(pageBox(window), QString::number(c.page));
        ASSERT_FALSE(painted.empty());
        EXPECT_LE(int(painted.size()), c.most);
        EXPECT_LE(*painted.rbegin() - *painted.begin(), c.most - 1) << "pages side by side";
        EXPECT_TRUE(painted.count(c.page - 1)) << "the page shown is painted";
        for (int index : made) EXPECT_TRUE(painted.count(index)) << "made but not shown: " << index;
    }
    // Whole pages: one page fills the view, and zooming keeps the page.
    window.FitWholePage();
    const double whole = window.Zoom();
    EXPECT_LT(whole, 1.0);
    // ZoomIn from the whole-page zoom multiplies it by 1.25 and stays on page 1.
    window.ZoomIn();
    EXPECT_NEAR(window.Zoom(), whole * 1.25, 1e-9);
    EXPECT_EQ(window.PageNo(), 1);
}

TEST_F(OnDemandPreviewTest, ScrollingReachesEveryPage)
{
    TPreviewWindow window(report, nullptr);
    window.resize(900, 700);
    window.show();
    window.FitWholePage();
    QScrollBar* bar = window.PreviewWidget()->verticalScrollBar();
    struct Case {
        const char* name;
        int value;
        int page;
    };
    // The scroll positions are read from the bar after FitWholePage. The page taken as shown may
    // be one off from the expected page at each position.
    const Case cases[] = {
        {"bottom", bar->maximum(), kPages},
        {"one page up", bar->maximum() - bar->pageStep(), kPages - 1},
        {"middle", bar->maximum() / 2, kPages / 2},
        {"top", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::set<int> painted = paintedBy(window, [&] { bar->setValue(c.value); });
        EXPECT_NEAR(window.PageNo(), c.page, 1);
        EXPECT_EQ(pageBox(window), QString::number(window.PageNo()));
        EXPECT_TRUE(painted.count(window.PageNo() - 1));
    }
}

// Printing all 30 pages makes each once, in order 0 to 29. After Release the export makes them all
// once more, in order.
TEST_F(OnDemandPreviewTest, PrintingAndExportingMakeEachPageOnce)
{
    const int pages = 30;
    report.PreparedPages.SetSource(std::make_unique<CountingSource>(pages, made));
    RecordingFilter filter;
    filter.ShowDialog = false;
    TPreviewWindow window(report, &filter);
    std::vector<int> each(pages);
    std::iota(each.begin(), each.end(), 0);

    const QString file = printedOnPdfEngine(report.PreparedPages, "print_on_demand.pdf");
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(pdfPages(file), pages);
    EXPECT_EQ(made, each);

    made.clear();
    report.PreparedPages.Release();
    ASSERT_TRUE(window.Export());
    EXPECT_EQ(filter.calls.count(QStringLiteral("memo")), pages);
    EXPECT_EQ(made, each);
}

// At a tenth of actual size several pages are held. After reject closes the window none are held,
// while the page count stays.
TEST_F(OnDemandPreviewTest, ClosingGivesThePagesBack)
{
    TPreviewWindow window(report, nullptr);
    window.resize(900, 700);
    window.show();
    window.SetZoom(0.1);
    QApplication::processEvents();
    window.PreviewWidget()->viewport()->repaint();
    EXPECT_GT(report.PreparedPages.HeldPages(), 1);
    window.reject();
    EXPECT_EQ(report.PreparedPages.HeldPages(), 0);
    EXPECT_EQ(report.PreparedPages.Count(), kPages) << "the report's own pages stay";
}

// For a printer writing a file, PrintTo hands the pages to PrintToFileFilter, with FileName taken
// from the printer and no dialog; without that filter it fails. `first` is the 0-based index of
// the first page passed on, so range 3 to 9 on three pages gives only index 2.
TEST_F(PreviewWindowTest, PrintsThePagesThePrinterSelects)
{
    TPreviewWindow window(*report, &filter);
    struct Case {
        const char* name;
        QPrinter::PrintRange range;
        int from, to;
        int current;
        int first;  // 0-based
        int pages;
    };
    const Case cases[] = {
        {"all", QPrinter::AllPages, 0, 0, 1, 0, 3},
        {"range 2-3", QPrinter::PageRange, 2, 3, 1, 1, 2},
        {"range past the end", QPrinter::PageRange, 3, 9, 1, 2, 1},
        {"current page", QPrinter::CurrentPage, 0, 0, 2, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(test::artifactDir("preview")).filePath("print_to_file.pdf");
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        printer.setPrintRange(c.range);
        // setFromTo takes 1-based page numbers and is set only for page ranges.
        if (c.from > 0) printer.setFromTo(c.from, c.to);
        window.SetPageNo(c.current);

        // A file is written by the writer for files, never painted.
        window.PrintToFileFilter = nullptr;
        EXPECT_FALSE(window.PrintTo(printer));
        RecordingFilter toFile;
        window.PrintToFileFilter = &toFile;
        ASSERT_TRUE(window.PrintTo(printer));
        EXPECT_EQ(toFile.FileName, file);
        EXPECT_FALSE(toFile.ShowDialog);
        EXPECT_EQ(toFile.calls.filter(QStringLiteral("page ")).size(), c.pages);
        // The first entry is Start, so the second is the first page.
        EXPECT_EQ(toFile.calls.value(1), QStringLiteral("page %1").arg(c.first));
        // A printer with no file to write (paper) never goes to the writer;
        // this machine may have no printer, so only that is checked.
        QPrinter paper(QPrinter::HighResolution);
        toFile.calls.clear();
        // The result is not checked, only that the writer was never called.
        window.PrintTo(paper);
        EXPECT_TRUE(toFile.calls.isEmpty());
    }
}

// Print opens a modal print dialog. The zero-delay timer fires inside its event loop, reads the
// file box and the list of printers, then rejects the dialog. With a file writer the list offers
// "Print to File (PDF)", with the report's FileName proposed.
TEST_F(PreviewWindowTest, APrintToAFileIsProposedInTheReportsFolder)
{
    const QString folder = QDir(test::scratchDir()).filePath(QStringLiteral("statements"));
    report->FileName = folder + QStringLiteral("/checking.pdf");
    TPreviewWindow window(*report, &filter);
    struct Case {
        const char* name;
        TCustomExportFilter* toFile;
        bool offered;
    };
    const Case cases[] = {{"with a writer for files", &filter, true},
                          {"without one", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.PrintToFileFilter = c.toFile;
        QString proposed;
        QStringList destinations;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no print dialog";
                // Any other modal widget is closed so that Print can return.
                if (QWidget* other = QApplication::activeModalWidget()) other->close();
                return;
            }
            // The file box is the toolkit's own widget: should it be gone or
            // renamed, the proposal would fall back to the home folder.
            if (QLineEdit* file = TPreviewWindow::PrintDialogFileBox(*dialog))
                proposed = file->text();
            else
                ADD_FAILURE() << "the print dialog has no file box by that name";
            if (auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers")))
                for (int i = 0; i < printers->count(); ++i) destinations << printers->itemText(i);
            else
                ADD_FAILURE() << "the print dialog has no list of printers by that name";
            dialog->reject();
        });
        window.Print();
        EXPECT_EQ(destinations.contains(QStringLiteral("Print to File (PDF)")), c.offered)
            << destinations.join(u',').toStdString();
        if (c.offered) {
            EXPECT_EQ(proposed, folder + QStringLiteral("/checking.pdf"));
        }
    }
}

// The toolbar's texts in English, in German after a switch of the toolkit's
// language, and in English again; the bar as screenshots.
TEST_F(PreviewWindowTest, TextsAreTheToolkitPreviewsInItsLanguage)
{
    // With no Description the title is the default "Print Preview", translated along with the
    // buttons.
    report->Description.clear();
    filter.DefaultExt = QStringLiteral(".pdf");
    // With ShowDialog set, Export fills in SaveDialogTitle, which must equal texts() item 2, the
    // export button's tool tip: item 0 is the title and item 1 the print button.
    filter.ShowDialog = true;
    TPreviewWindow window(*report, &filter);
    window.resize(1200, 700);  // room for the German bar on a small test screen
    window.show();
    // The title and each button's tool tip: its text and its key.
    auto texts = [&] {
        QStringList out{window.windowTitle()};
        for (QAction* a : window.ToolBar()->actions()) {
            if (a->isSeparator() || !a->isVisible()) continue;
            QWidget* w = window.ToolBar()->widgetForAction(a);
            if (auto* button = qobject_cast<QToolButton*>(w)) out << button->toolTip();
        }
        return out;
    };
    struct Language {
        const char* code;
        const char* shot;
        QStringList texts;
    };
    // The third entry switches back to the default language and expects the English texts again
    // without taking a screenshot.
    const Language languages[] = {
        {"default",
         "toolbar_en.png",
         {"Print Preview", "Print (Ctrl+P)", "Export to PDF", "First page (Home)",
          "Previous page (PgUp)", "Next page (PgDown)", "Last page (End)", "Zoom in (Ctrl++)",
          "Zoom out (Ctrl+-)", "Fit width (Ctrl+2)", "Fit page (Ctrl+0)", "Close (Esc)"}},
        {"de",
         "toolbar_de.png",
         {"Druckvorschau", "Drucken (Strg+P)", "PDF exportieren", "Erste Seite (Pos1)",
          "Vorige Seite (Bild aufwärts)", "Nächste Seite (Bild abwärts)", "Letzte Seite (Ende)",
          "Vergrößern (Strg++)", "Verkleinern (Strg+-)", "Breite anpassen (Strg+2)",
          "Seite anpassen (Strg+0)", "Schließen (Esc)"}},
        {"default", nullptr, {}},
    };
    QImage english;
    for (const Language& l : languages) {
        SCOPED_TRACE(l.code);
        followProgramLanguage(QString::fromLatin1(l.code));
        QApplication::processEvents();  // the switch
        QApplication::processEvents();  // the bar laid out anew
        EXPECT_EQ(texts(), l.texts.isEmpty() ? languages[0].texts : l.texts);
        // Each tool tip begins with its button's text, followed by the key in parentheses where
        // there is one.
        for (QToolButton* button : window.ToolBar()->findChildren<QToolButton*>()) {
            if (button->isVisible() && button->defaultAction()) {
                EXPECT_TRUE(button->toolTip().startsWith(button->text()))
                    << button->toolTip().toStdString();
            }
        }
        // The export's save box is named after its button.
        filter.calls.clear();
        ASSERT_TRUE(window.Export());
        EXPECT_EQ(filter.SaveDialogTitle, texts().value(2));
        if (!l.shot) continue;
        const QImage shot = window.ToolBar()->grab().toImage();
        ASSERT_TRUE(shot.save(QDir(test::artifactDir("preview")).filePath(l.shot)));
        EXPECT_EQ(shot.size(), window.ToolBar()->size() * shot.devicePixelRatio());
        EXPECT_GT(darkPixels(shot, shot.rect()), 300) << "the bar shows its texts";
        // The first shot kept is the English bar, and the German one must differ from it.
        if (english.isNull()) {
            english = shot;
        } else {
            EXPECT_NE(shot, english) << "the German bar looks as the English one";
        }
    }
    // The toolkit's language is reset so that later tests see English.
    resetToolkitLanguage();
}

// The statement report of 100,000 transactions, about 3,700 pages, laid out
// as the program does it: each page when it is shown. Made once for all
// its tests.
class LongStatementPreviewTest : public ::testing::Test {
protected:
    // The statement is built once in SetUpTestSuite and deleted in TearDownTestSuite, so all the
    // suite's tests share its prepared report. Each test gets a new window and waits until it is
    // active, as the key tests send keystrokes to it.
    struct Statement : StatementReport {
        Statement() : StatementReport([](TClientDataSet& t) { test::fillGeneratedRows(t, 100000); })
        {
        }
    };
    static void SetUpTestSuite() { statement = new Statement; }
    static void TearDownTestSuite()
    {
        delete statement;
        statement = nullptr;
    }
    void SetUp() override
    {
        window = std::make_unique<TPreviewWindow>(statement->report, &filter);
        window->resize(900, 700);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    // Finds a toolbar action by its exact text. If none matches, it records a failure without
    // stopping the test and gives nullptr.
    QAction* action(const char* text) const
    {
        for (QAction* a : window->ToolBar()->actions())
            if (a->text() == QLatin1String(text)) return a;
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }
    QLineEdit* pageBox() const { return window->findChild<QLineEdit*>(QStringLiteral("pageBox")); }
    // Where each control of the bar is.
    std::vector<QRect> controls() const
    {
        // Each bar widget's rectangle in window coordinates, compared before and after to catch
        // any control moving.
        std::vector<QRect> out;
        for (QAction* a : window->ToolBar()->actions())
            if (QWidget* w = window->ToolBar()->widgetForAction(a))
                out.push_back(QRect(w->mapTo(window.get(), QPoint()), w->size()));
        return out;
    }

    static Statement* statement;
    RecordingFilter filter;
    std::unique_ptr<TPreviewWindow> window;
};

LongStatementPreviewTest::Statement* LongStatementPreviewTest::statement = nullptr;

TEST_F(LongStatementPreviewTest, PageBoxGoesToTheTypedPageAndTheButtonsStayPut)
{
    const int count = window->PageCount();
    // The statement spans more than 3000 pages, and the label shows "/ " and the count.
    ASSERT_GT(count, 3000);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("pageCount"))->text(),
              QStringLiteral("/ %1").arg(count));
    const std::vector<QRect> before = controls();
    struct Case {
        QString typed;
        int page;
    };
    // Typing into the selected page box and pressing Return goes to that page and paints it.
    const Case cases[] = {{"2000", 2000}, {"7", 7}, {QString::number(count), count}, {"12", 12}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        pageBox()->setFocus();
        pageBox()->selectAll();
        QTest::keyClicks(pageBox(), c.typed);
        std::set<int> painted;
        const QMetaObject::Connection watch =
            QObject::connect(window->PreviewWidget(), &TPreviewPages::pagePainted,
                             [&](int i) { painted.insert(i); });
        QTest::keyClick(pageBox(), Qt::Key_Return);
        window->PreviewWidget()->viewport()->repaint();
        QObject::disconnect(watch);
        EXPECT_EQ(window->PageNo(), c.page);
        EXPECT_EQ(pageBox()->text(), QString::number(c.page));
        EXPECT_TRUE(painted.count(c.page - 1)) << "the page is shown";
        EXPECT_EQ(controls(), before) << "the bar's controls moved";
    }
    // Typed but left: the box shows the page that is shown.
    pageBox()->setFocus();
    pageBox()->clear();
    // Moving the focus away while the box is empty puts the shown page number back, and the window
    // stays on page 12.
    window->PreviewWidget()->setFocus();
    EXPECT_EQ(pageBox()->text(), QStringLiteral("12"));
    EXPECT_EQ(window->PageNo(), 12);
}

TEST_F(LongStatementPreviewTest, EachKeyPagesOrZooms)
{
    const int count = window->PageCount();
    double zoom = 0;
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> check;
    };
    // The cases run in order and share `zoom`. Ctrl+0 records the whole-page zoom, Ctrl++
    // multiplies it by 1.25 and Ctrl+- brings it back.
    const Case cases[] = {
        {"End", Qt::Key_End, Qt::NoModifier, [&] { EXPECT_EQ(window->PageNo(), count); }},
        {"Home", Qt::Key_Home, Qt::NoModifier, [&] { EXPECT_EQ(window->PageNo(), 1); }},
        {"Page Down", Qt::Key_PageDown, Qt::NoModifier, [&] { EXPECT_EQ(window->PageNo(), 2); }},
        {"Page Up", Qt::Key_PageUp, Qt::NoModifier, [&] { EXPECT_EQ(window->PageNo(), 1); }},
        {"Ctrl+0", Qt::Key_0, Qt::ControlModifier,
         [&] {
             EXPECT_EQ(window->PreviewWidget()->Mode(), TPreviewPages::ZoomMode::WholePage);
             zoom = window->Zoom();
         }},
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier,
         [&] { EXPECT_NEAR(window->Zoom(), zoom * 1.25, 1e-9); }},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier,
         [&] { EXPECT_NEAR(window->Zoom(), zoom, 1e-9); }},
        {"Ctrl+2", Qt::Key_2, Qt::ControlModifier,
         [&] { EXPECT_EQ(window->PreviewWidget()->Mode(), TPreviewPages::ZoomMode::FitWidth); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every key is sent to the pages widget.
        QTest::keyClick(window->PreviewWidget(), c.key, c.modifiers);
        c.check();
    }
}

// Where a bar widget holds a line edit, the edit is taken instead, since Tab gives the focus to
// the edit itself.
TEST_F(LongStatementPreviewTest, TabReachesEveryControlOfTheBar)
{
    std::vector<QWidget*> bar;
    for (QAction* a : window->ToolBar()->actions()) {
        QWidget* w = window->ToolBar()->widgetForAction(a);
        if (!w || a->isSeparator()) continue;
        if (QLineEdit* box = w->findChild<QLineEdit*>()) w = box;
        bar.push_back(w);
    }
    ASSERT_EQ(bar.size(), 12u) << "print, export, the page box and nine more";
    // From the pages, Tab runs through the bar from left to right and back.
    window->PreviewWidget()->setFocus();
    std::vector<QWidget*> reached;
    // One Tab more than there are controls brings the focus back to the pages.
    for (size_t i = 0; i <= bar.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached.push_back(QApplication::focusWidget());
    }
    std::vector<QWidget*> expected = bar;
    expected.push_back(window->PreviewWidget());
    EXPECT_EQ(reached, expected);
    // A button reached by Tab works from the keyboard.
    window->LastPage();
    const auto first =
        std::find(bar.begin(), bar.end(), window->ToolBar()->widgetForAction(action("First page")));
    ASSERT_NE(first, bar.end());
    (*first)->setFocus();
    // Space on the focused "First page" button goes to page 1.
    QTest::keyClick(*first, Qt::Key_Space);
    EXPECT_EQ(window->PageNo(), 1);
}

// Bytes the program has allocated and not freed.
long long heapInUse()
{
#ifdef LEDGROVE_UNDER_SANITIZER
    // Under the sanitizer, its allocator's own count of bytes in use.
    return (long long)__sanitizer_get_current_allocated_bytes();
#else
    // Otherwise glibc's mallinfo2: bytes in ordinary blocks plus bytes in mmapped blocks.
    const struct mallinfo2 info = mallinfo2();
    return (long long)(info.uordblks + info.hblkhd);
#endif
}

// Every page of the statement shown in turn: the pages seen are not kept
// (all of them would take hundreds of megabytes), the heap grows by little.
TEST_F(LongStatementPreviewTest, PagingThroughEveryPageHoldsLittleMemory)
{
    // Every page is shown in turn after a warm-up. All of them must be painted, and the heap may
    // grow by less than 16 MB, recorded as a test property in kB.
    QWidget* view = window->PreviewWidget()->viewport();
    std::set<int> painted;
    QObject::connect(window->PreviewWidget(), &TPreviewPages::pagePainted,
                     [&](int i) { painted.insert(i); });
    // Fonts and caches made on the first pages.
    for (int i = 0; i < 3; ++i) {
        window->NextPage();
        view->repaint();
    }
    window->FirstPage();
    view->repaint();
    // The heap is measured after three pages have been shown and the view is back on page 1, so
    // fonts and caches built on the first pages are not counted.
    const long long before = heapInUse();
    const int count = window->PageCount();
    for (int page = 2; page <= count; ++page) {
        window->NextPage();
        view->repaint();
    }
    const double grownMb = double(heapInUse() - before) / (1 << 20);
    // Pages 2 to the last, together with those painted before the measurement, must cover every
    // page.
    EXPECT_EQ(int(painted.size()), count) << "every page shown";
    EXPECT_LT(grownMb, 16.0) << "after paging through " << count << " pages";
    RecordProperty("heap_grown_kb", int(grownMb * 1024));
}

}  // namespace
}  // namespace ledgrove
