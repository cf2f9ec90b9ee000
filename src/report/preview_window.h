#pragma once

// The report's modal preview window: shows the prepared pages, pages and
// zooms through them, prints them through QPrinter and exports them through
// the export filters handed to it (the engine knows no writer of its own).

#include <QDialog>
#include <functional>
#include <vector>

#include "report/report.h"

class QAction;
class QLabel;
class QMenu;
class QPrinter;
class QPrintPreviewWidget;
class QToolButton;

namespace ledgrove {

class TCustomExportFilter;

class TPreviewWindow : public QDialog, public TReportPreview {
    Q_OBJECT

public:
    // `report` and the filters are not owned and must outlive the window;
    // the report names this window as its preview while it is open.
    TPreviewWindow(TReport& report, std::vector<TCustomExportFilter*> filters,
                   QWidget* parent = nullptr);
    ~TPreviewWindow() override;

    // TReportPreview.
    bool OutlineVisible() const override;
    int PageNo() const override;

    int PageCount() const;
    void SetPageNo(int pageNo);  // 1-based, clamped to the pages there are
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();

    double Zoom() const;
    void SetZoom(double factor);  // 1 = actual size
    void ZoomIn();
    void ZoomOut();
    void FitPageWidth();
    void FitWholePage();

    // Makes the progress callback of one export: it stands in for the
    // report's own while that export runs. Unset, exports report to the
    // report's callback.
    std::function<std::function<bool(TReportWork work, int done, int total)>()> ExportProgress;

    QMenu* ExportMenu() const { return exportMenu_; }
    // Runs filter `index` of the export menu over the report; false when
    // its dialog was cancelled or it found nowhere to write. Errors of the
    // filter propagate, a stop asked for by the user as TReportCancelled.
    bool Export(int index);
    // Paints the pages the printer's print range selects; false when the
    // printer could not start.
    bool PrintTo(QPrinter& printer);
    // Print dialog, then PrintTo.
    void Print();

    // Modal; returns the dialog's result.
    int ShowModal();

    QPrintPreviewWidget* PreviewWidget() const { return preview_; }

    // Whether the report's progress callback stopped the painting of the
    // pages; the window is not worth showing then.
    bool Cancelled() const { return cancelled_; }

private:
    void paintPages(QPrinter* printer);
    void updateStatus();
    void runExport(int index);

    TReport& report_;
    std::vector<TCustomExportFilter*> filters_;
    TReportPreview* previousPreview_;
    QPrinter* previewPrinter_;
    QPrintPreviewWidget* preview_;
    QMenu* exportMenu_;
    QToolButton* exportButton_;
    QLabel* pageLabel_;
    bool cancelled_ = false;
};

}  // namespace ledgrove
