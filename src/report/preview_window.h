#pragma once

// The report's modal preview window: shows the prepared pages, pages and
// zooms through them, prints them through QPrinter one page at a time and
// exports them through the export filter handed to it (the engine knows no
// writer of its own). Only the pages in view are painted; pages made on
// demand are given back when the window closes. It stands in for the
// toolkit's own preview dialog and shows that dialog's texts, so the
// toolkit's translations apply to it.

#include <QDialog>
#include <functional>
#include <vector>

#include "report/report.h"

class QAction;
class QLabel;
class QLineEdit;
class QPrintDialog;
class QPrinter;
class QToolBar;

namespace ledgrove {

class TCustomExportFilter;
class TPreviewPages;

class TPreviewWindow : public QDialog, public TReportPreview {
    Q_OBJECT

public:
    // `report` and the export filter (none: no export button) are not
    // owned and must outlive the window; the report names this window as
    // its preview while it is open.
    TPreviewWindow(TReport& report, TCustomExportFilter* exportFilter, QWidget* parent = nullptr);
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

    // The export button's command; none without an export filter.
    QAction* ExportAction() const { return exportAction_; }
    // Runs the export filter over the report;
    // false when there is none, or its dialog was cancelled, or it found
    // nowhere to write. Errors of the filter propagate, a stop asked for by
    // the user as TReportCancelled.
    bool Export();
    // Prints the pages the printer's print range selects: on paper page by
    // page, into a PDF file through PrintToFileFilter. False when the
    // printer could not start, or the output is a file and no filter is set.
    bool PrintTo(QPrinter& printer);
    // Writes the document when the print dialog's output is a PDF file; the
    // print dialog offers a file only when one is set. Not owned.
    TCustomExportFilter* PrintToFileFilter = nullptr;
    // Print dialog, then PrintTo. The dialog proposes the report's FileName,
    // with ".pdf", for a print to a file.
    void Print();
    // The print dialog's box for the file of a print to a file: a widget of
    // the toolkit's own, found by its name; none should the toolkit change it.
    static QLineEdit* PrintDialogFileBox(QPrintDialog& dialog);

    // Modal; returns the dialog's result.
    int ShowModal();
    // Closing gives back the pages made on demand.
    void done(int result) override;

    TPreviewPages* PreviewWidget() const { return preview_; }
    QToolBar* ToolBar() const { return toolBar_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void updateStatus();
    void goToTypedPage();
    QString exportText() const;
    void runExport();
    bool exportThrough(TCustomExportFilter& filter);
    void reportFailures(const std::function<void()>& command);

    TReport& report_;
    TCustomExportFilter* exportFilter_;
    TReportPreview* previousPreview_;
    TPreviewPages* preview_;
    QToolBar* toolBar_;
    QAction* exportAction_;
    QLineEdit* pageBox_;
    QLabel* pageCount_;
    // A toolbar button and its source text under the toolkit's context.
    struct ButtonText {
        QAction* action;
        const char* context;
        const char* text;
    };
    std::vector<ButtonText> buttonTexts_;
};

}  // namespace ledgrove
