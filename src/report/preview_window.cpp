#include "report/preview_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/util/utils.h"
#include "platform/error.h"
#include "platform/ui_services.h"
#include "report/export_filter.h"
#include "report/preview_pages.h"
#include "report/preview_painter.h"

namespace ledgrove {

namespace {

constexpr double kZoomStep = 1.25;

// The paper of a page in pixels.
QPageSize pageSizeOf(const QSizeF& paper)
{
    return QPageSize(paper / kPixelsPerMillimetre, QPageSize::Millimeter, QString(),
                     QPageSize::ExactMatch);
}

QPageLayout::Orientation orientationOf(const QSizeF& paper)
{
    return paper.width() > paper.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
}

// The printer's page for one prepared page: its paper, no printer margins
// (the report places its objects from the paper's corner).
void setPrinterPage(QPrinter& printer, const QSizeF& paper)
{
    const QPageSize size = pageSizeOf(paper);
    printer.setPageLayout(
        QPageLayout(size, QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
}

}  // namespace

TPreviewWindow::TPreviewWindow(TReport& report, std::vector<TCustomExportFilter*> filters,
                               QWidget* parent)
    : QDialog(parent),
      report_(report),
      filters_(std::move(filters)),
      previousPreview_(report.Preview),
      preview_(nullptr),
      exportMenu_(nullptr),
      exportButton_(nullptr),
      pageLabel_(nullptr)
{
    filters_.erase(std::remove(filters_.begin(), filters_.end(), nullptr), filters_.end());
    report_.Preview = this;
    setWindowTitle(report_.Description.isEmpty() ? tr("Preview") : report_.Description);
    setModal(true);
    resize(900, 700);

    preview_ = new TPreviewPages(report_.PreparedPages, this);
    preview_->setObjectName(QStringLiteral("preview"));
    connect(preview_, &TPreviewPages::currentPageChanged, this, [this] { updateStatus(); });

    auto* bar = new QToolBar(this);
    auto add = [&](const QString& text, const QKeySequence& key, auto slot) {
        QAction* a = bar->addAction(text);
        if (!key.isEmpty()) a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    add(tr("Print..."), QKeySequence::Print, [this] { Print(); });
    exportMenu_ = new QMenu(this);
    for (int i = 0; i < int(filters_.size()); ++i) {
        QAction* a = exportMenu_->addAction(filters_[size_t(i)]->Description());
        connect(a, &QAction::triggered, this, [this, i] { runExport(i); });
    }
    exportButton_ = new QToolButton(bar);
    exportButton_->setText(tr("Export"));
    exportButton_->setMenu(exportMenu_);
    exportButton_->setPopupMode(QToolButton::InstantPopup);
    exportButton_->setEnabled(!filters_.empty());
    bar->addWidget(exportButton_);
    bar->addSeparator();
    add(tr("First"), QKeySequence(Qt::Key_Home), [this] { FirstPage(); });
    add(tr("Prior"), QKeySequence(Qt::Key_PageUp), [this] { PriorPage(); });
    pageLabel_ = new QLabel(bar);
    pageLabel_->setObjectName(QStringLiteral("pageLabel"));
    bar->addWidget(pageLabel_);
    add(tr("Next"), QKeySequence(Qt::Key_PageDown), [this] { NextPage(); });
    add(tr("Last"), QKeySequence(Qt::Key_End), [this] { LastPage(); });
    bar->addSeparator();
    add(tr("Zoom In"), QKeySequence::ZoomIn, [this] { ZoomIn(); });
    add(tr("Zoom Out"), QKeySequence::ZoomOut, [this] { ZoomOut(); });
    add(tr("Page Width"), QKeySequence(), [this] { FitPageWidth(); });
    add(tr("Whole Page"), QKeySequence(), [this] { FitWholePage(); });
    bar->addSeparator();
    add(tr("Close"), QKeySequence(Qt::Key_Escape), [this] { reject(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(preview_, 1);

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

bool TPreviewWindow::Export(int index)
{
    if (index < 0 || index >= int(filters_.size())) return false;
    return exportThrough(*filters_[size_t(index)]);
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

void TPreviewWindow::runExport(int index)
{
    reportFailures([&] { Export(index); });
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
    if (PrintToFileFilter && printer.outputFormat() == QPrinter::PdfFormat &&
        !printer.outputFileName().isEmpty()) {
        TCustomExportFilter& filter = *PrintToFileFilter;
        filter.FileName = printer.outputFileName();
        filter.ShowDialog = false;
        filter.OverwritePrompt = false;
        filter.CurPage = false;
        filter.PageNumbers =
            from == 1 && to == count ? QString() : QStringLiteral("%1-%2").arg(from).arg(to);
        return exportThrough(filter);
    }
    const TPreparedPages& pages = report_.PreparedPages;
    printer.setFullPage(true);
    QSizeF paper = pages.PageSize(from - 1);
    setPrinterPage(printer, paper);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Page by page: pages made on demand are made as they are printed, and
    // only the last few are held.
    for (int i = from; i <= to; ++i) {
        if (i > from) {
            // Only a paper that differs is set: a printer at work warns of every change.
            if (pages.PageSize(i - 1) != paper) {
                paper = pages.PageSize(i - 1);
                setPrinterPage(printer, paper);
            }
            printer.newPage();
        }
        const TPreparedPage* page = pages.Page(i - 1);
        if (!page) continue;
        painter.save();
        const double scale = printer.resolution() / 96.0;
        painter.scale(scale, scale);
        PaintPreparedPage(painter, *page, PaintTarget::Print);
        painter.restore();
    }
    return painter.end();
}

void TPreviewWindow::Print()
{
    if (PageCount() <= 0) return;
    QPrinter printer(QPrinter::HighResolution);
    setPrinterPage(printer, report_.PreparedPages.PageSize(0));
    printer.setPageOrientation(orientationOf(report_.PreparedPages.PageSize(0)));
    printer.setFromTo(1, PageCount());
    printer.setDocName(report_.Description.isEmpty() ? report_.Name : report_.Description);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount());
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    if (dialog.exec() != QDialog::Accepted) return;
    reportFailures([&] {
        if (!PrintTo(printer))
            platform::uiServices().messageBox(tr("The report could not be printed."), AppTitle(),
                                              platform::MbErrorOk);
    });
}

int TPreviewWindow::ShowModal()
{
    return exec();
}

void TPreviewWindow::updateStatus()
{
    if (!pageLabel_ || !preview_) return;
    pageLabel_->setText(tr("Page %1 of %2").arg(PageNo()).arg(PageCount()));
}

}  // namespace ledgrove
