#include "report/preview_window.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/util/utils.h"
#include "platform/error.h"
#include "platform/folders.h"
#include "platform/ui_services.h"
#include "report/export_filter.h"
#include "report/preview_pages.h"
#include "report/preview_painter.h"

namespace ledgrove {

namespace {

constexpr double kZoomStep = 1.25;

QPageLayout::Orientation orientationOf(const QSizeF& paper)
{
    return paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// A text of the toolkit's preview dialog, in the toolkit's language.
QString dialogText(const char* text)
{
    return QCoreApplication::translate("QPrintPreviewDialog", text);
}

// The button's text, and its key when it has one.
void setTexts(QAction* action, const QString& text)
{
    action->setText(text);
    const QKeySequence key = action->shortcut();
    action->setToolTip(key.isEmpty() ? text
                                     : QStringLiteral("%1 (%2)").arg(
                                           text, key.toString(QKeySequence::NativeText)));
}

int pageBoxWidth(const QLineEdit& box, int count)
{
    const QFontMetrics metrics = box.fontMetrics();
    int digit = 0;
    for (char c = '0'; c <= '9'; ++c)
        digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(c)));
    const int digits = int(QString::number(std::max(count, 1)).size());
    // Text, the box's inner margins (2 on each side) and its frame.
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box);
    const QMargins margins = box.textMargins();
    const QSize text(digit * digits + 4 + margins.left() + margins.right(), metrics.height());
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, &box).width();
}

}  // namespace

TPreviewWindow::TPreviewWindow(TReport& report, TCustomExportFilter* exportFilter, QWidget* parent)
    : QDialog(parent),
      report_(report),
      exportFilter_(exportFilter),
      previousPreview_(report.Preview),
      preview_(nullptr),
      toolBar_(nullptr),
      exportAction_(nullptr),
      pageBox_(nullptr),
      pageCount_(nullptr)
{
    report_.Preview = this;
    setModal(true);

    preview_ = new TPreviewPages(report_.PreparedPages, this);
    preview_->setObjectName(QStringLiteral("preview"));
    connect(preview_, &TPreviewPages::currentPageChanged, this, [this] { updateStatus(); });

    toolBar_ = new QToolBar(this);
    QToolBar* bar = toolBar_;
    // Every control of the bar is reached with Tab, as in any dialog.
    auto tabStop = [bar](QAction* a) {
        if (QWidget* w = bar->widgetForAction(a)) w->setFocusPolicy(Qt::TabFocus);
        return a;
    };
    // Each button with its text in the toolkit's dialog, translated anew on
    // a language change.
    auto add = [&](const char* text, const QKeySequence& key, auto slot,
                   const char* context = "QPrintPreviewDialog") {
        QAction* a = bar->addAction(QString());
        buttonTexts_.push_back({a, context, text});
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return tabStop(a);
    };
    add("Print", QKeySequence::Print, [this] { Print(); });
    if (exportFilter_) {
        // Named after its filter at each translation (retranslate).
        exportAction_ = tabStop(bar->addAction(QString()));
        exportAction_->setObjectName(QStringLiteral("exportAction"));
        connect(exportAction_, &QAction::triggered, this, [this] { runExport(); });
    }
    bar->addSeparator();
    add("First page", QKeySequence(Qt::Key_Home), [this] { FirstPage(); });
    add("Previous page", QKeySequence(Qt::Key_PageUp), [this] { PriorPage(); });

    // The page box is as wide as the largest page number and its count is
    // fixed, so the buttons after it stay put whatever page is shown.
    auto* pages = new QWidget(bar);
    auto* pagesLayout = new QHBoxLayout(pages);
    pagesLayout->setContentsMargins(4, 0, 4, 0);
    pageBox_ = new QLineEdit(pages);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setAlignment(Qt::AlignRight);
    pageBox_->setValidator(new QIntValidator(1, std::max(PageCount(), 1), pageBox_));
    pageBox_->setFixedWidth(pageBoxWidth(*pageBox_, PageCount()));
    pageBox_->installEventFilter(this);
    pageCount_ = new QLabel(QStringLiteral("/ %1").arg(PageCount()), pages);
    pageCount_->setObjectName(QStringLiteral("pageCount"));
    pagesLayout->addWidget(pageBox_);
    pagesLayout->addWidget(pageCount_);
    pages->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    bar->addWidget(pages);

    add("Next page", QKeySequence(Qt::Key_PageDown), [this] { NextPage(); });
    add("Last page", QKeySequence(Qt::Key_End), [this] { LastPage(); });
    bar->addSeparator();
    add("Zoom in", QKeySequence::ZoomIn, [this] { ZoomIn(); });
    add("Zoom out", QKeySequence::ZoomOut, [this] { ZoomOut(); });
    add("Fit width", QKeySequence(Qt::CTRL | Qt::Key_2), [this] { FitPageWidth(); });
    add("Fit page", QKeySequence(Qt::CTRL | Qt::Key_0), [this] { FitWholePage(); });
    bar->addSeparator();
    // The toolkit's dialog has no button of its own for this: its buttons' word.
    add(
        "Close", QKeySequence(Qt::Key_Escape), [this] { reject(); }, "QPlatformTheme");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);
    // Tab runs through the bar from left to right, then to the pages.
    QWidget* previous = nullptr;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (w == pages) w = pageBox_;
        if (!w || w->focusPolicy() == Qt::NoFocus) continue;
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
    if (previous) setTabOrder(previous, preview_);
    preview_->setFocus();

    resize(900, 700);
    retranslate();
    preview_->FitToWidth();
    updateStatus();
}

TPreviewWindow::~TPreviewWindow()
{
    if (report_.Preview == this) report_.Preview = previousPreview_;
    report_.PreparedPages.Release();
}

void TPreviewWindow::done(int result)
{
    QDialog::done(result);
    report_.PreparedPages.Release();
}

bool TPreviewWindow::OutlineVisible() const
{
    return report_.PreviewOptions.OutlineVisible;
}

int TPreviewWindow::PageNo() const
{
    return PageCount() > 0 ? std::clamp(preview_->CurrentPage(), 1, PageCount()) : 1;
}

int TPreviewWindow::PageCount() const
{
    return report_.PreparedPages.Count();
}

void TPreviewWindow::SetPageNo(int pageNo)
{
    if (PageCount() <= 0) return;
    preview_->SetCurrentPage(std::clamp(pageNo, 1, PageCount()));
    updateStatus();
}

void TPreviewWindow::FirstPage()
{
    SetPageNo(1);
}

void TPreviewWindow::PriorPage()
{
    SetPageNo(PageNo() - 1);
}

void TPreviewWindow::NextPage()
{
    SetPageNo(PageNo() + 1);
}

void TPreviewWindow::LastPage()
{
    SetPageNo(PageCount());
}

double TPreviewWindow::Zoom() const
{
    return preview_->ZoomFactor();
}

void TPreviewWindow::SetZoom(double factor)
{
    preview_->SetZoomFactor(factor);
}

void TPreviewWindow::ZoomIn()
{
    SetZoom(Zoom() * kZoomStep);
}

void TPreviewWindow::ZoomOut()
{
    SetZoom(Zoom() / kZoomStep);
}

void TPreviewWindow::FitPageWidth()
{
    preview_->FitToWidth();
}

void TPreviewWindow::FitWholePage()
{
    preview_->FitWholePage();
}

bool TPreviewWindow::Export()
{
    if (!exportFilter_) return false;
    // Its save box is named after the command that opened it.
    exportFilter_->SaveDialogTitle = exportAction_->text();
    return exportThrough(*exportFilter_);
}

bool TPreviewWindow::exportThrough(TCustomExportFilter& filter)
{
    if (!ExportProgress) return report_.Export(filter);
    // The report's own callback comes back however the export ends, and
    // the export's goes with its window.
    struct Restore {
        TReport& report;
        std::function<bool(TReportWork, int, int)> saved;
        ~Restore() { report.OnProgress = std::move(saved); }
    } restore{report_, std::move(report_.OnProgress)};
    report_.OnProgress = ExportProgress();
    return report_.Export(filter);
}

void TPreviewWindow::runExport()
{
    reportFailures([&] { Export(); });
}

void TPreviewWindow::reportFailures(const std::function<void()>& command)
{
    // Nothing may escape into the event loop: a failed export or print is
    // reported like any other failed command.
    try {
        command();
    } catch (const TReportCancelled&) {
        // Stopped by the user: nothing was written, nothing to tell.
    } catch (const Error& e) {
        platform::uiServices().messageBox(e.message(), AppTitle(), platform::MbErrorOk);
    } catch (const std::exception& e) {
        platform::uiServices().messageBox(QString::fromLocal8Bit(e.what()), AppTitle(),
                                          platform::MbErrorOk);
    }
}

bool TPreviewWindow::PrintTo(QPrinter& printer)
{
    const int count = PageCount();
    if (count <= 0) return false;
    int from = 1, to = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::clamp(printer.fromPage(), 1, count);
        to = std::clamp(printer.toPage() > 0 ? printer.toPage() : count, from, count);
    } else if (printer.printRange() == QPrinter::CurrentPage) {
        from = to = PageNo();
    }
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        // A file is written by the report's writer, which also makes the
        // report's PDF files: one way to make a PDF file.
        if (!PrintToFileFilter) return false;
        TCustomExportFilter& filter = *PrintToFileFilter;
        filter.FileName = printer.outputFileName();
        filter.ShowDialog = false;
        filter.OverwritePrompt = false;
        filter.CurPage = false;
        filter.PageNumbers =
            from == 1 && to == count ? QString() : QStringLiteral("%1-%2").arg(from).arg(to);
        return exportThrough(filter);
    }
    // Paper: the printer's origin at the paper's corner, as the report's.
    printer.setFullPage(true);
    return PrintPreparedPages(printer, report_.PreparedPages, from - 1, to - 1);
}

void TPreviewWindow::Print()
{
    if (PageCount() <= 0) return;
    QPrinter printer(QPrinter::HighResolution);
    SetPaper(printer, report_.PreparedPages.PageSize(0));
    printer.setPageOrientation(orientationOf(report_.PreparedPages.PageSize(0)));
    printer.setFromTo(1, PageCount());
    // The job, and a file it is printed to, are named after the report's file.
    const QString name = platform::extractFileName(report_.FileName);
    const QString title = report_.Description.isEmpty() ? report_.Name : report_.Description;
    printer.setDocName(name.isEmpty() ? title : platform::changeFileExt(name, QString()));
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, PrintToFileFilter != nullptr);
    // The dialog proposes its file in the home folder; the report's own
    // folder is the one its other files are proposed in. The dialog has no
    // call for it, so its file box is filled before it is shown.
    if (QFileInfo(report_.FileName).isAbsolute()) {
        if (QLineEdit* file = PrintDialogFileBox(dialog))
            file->setText(platform::changeFileExt(report_.FileName, QStringLiteral(".pdf")));
        else
            qWarning("The print dialog has no file box to propose the report's file in");
    }
    if (dialog.exec() != QDialog::Accepted) return;
    reportFailures([&] {
        if (!PrintTo(printer))
            platform::uiServices().messageBox(tr("The report could not be printed."), AppTitle(),
                                              platform::MbErrorOk);
    });
}

QLineEdit* TPreviewWindow::PrintDialogFileBox(QPrintDialog& dialog)
{
    return dialog.findChild<QLineEdit*>(QStringLiteral("filename"));
}

int TPreviewWindow::ShowModal()
{
    return exec();
}

void TPreviewWindow::updateStatus()
{
    if (!pageBox_ || !preview_) return;
    pageBox_->setText(QString::number(PageNo()));
}

void TPreviewWindow::goToTypedPage()
{
    bool ok = false;
    const int pageNo = pageBox_->text().toInt(&ok);
    if (ok) SetPageNo(pageNo);
    updateStatus();
}

QString TPreviewWindow::exportText() const
{
    // The toolkit's own words for its one export, where they fit.
    if (exportFilter_->DefaultExt.compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0)
        return dialogText("Export to PDF");
    return exportFilter_->Description();
}

void TPreviewWindow::retranslate()
{
    setWindowTitle(report_.Description.isEmpty() ? dialogText("Print Preview")
                                                 : report_.Description);
    for (const ButtonText& b : buttonTexts_)
        setTexts(b.action, QCoreApplication::translate(b.context, b.text));
    if (exportAction_) setTexts(exportAction_, exportText());
    // Wide enough for every button, in any language, as far as the screen allows.
    toolBar_->layout()->invalidate();
    int wanted = toolBar_->sizeHint().width();
    if (screen()) wanted = std::min(wanted, screen()->availableGeometry().width());
    if (width() < wanted) resize(wanted, height());
}

bool TPreviewWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter goes to the page typed, whatever is typed; leaving the box does
    // too, and a box left empty shows the current page again.
    if (watched == pageBox_) {
        if (event->type() == QEvent::FocusOut) goToTypedPage();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                goToTypedPage();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TPreviewWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && toolBar_) retranslate();
    QDialog::changeEvent(event);
}

}  // namespace ledgrove
