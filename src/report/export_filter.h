#pragma once

// Base of the report's export filters. The export driver (export_driver.h)
// calls the virtual operations in a fixed order; filters keep their
// document state between the calls.

#include <QString>

#include "platform/dates.h"

class QIODevice;

namespace ledgrove {

class TReport;
class TReportComponent;
class TPreparedPage;

class TCustomExportFilter {
public:
    TCustomExportFilter() = default;
    virtual ~TCustomExportFilter() = default;
    TCustomExportFilter(const TCustomExportFilter&) = delete;
    TCustomExportFilter& operator=(const TCustomExportFilter&) = delete;

    // Caption for export menus.
    virtual QString Description() const = 0;
    // Options dialog; returns the modal result (1 OK, 2 Cancel).
    virtual int ShowModal() { return 1; }
    // Opens the document; false when there is nowhere to write.
    virtual bool Start() = 0;
    virtual void ExportObject(TReportComponent& object) = 0;
    virtual void Finish() = 0;
    virtual void FinishPage(TPreparedPage& page, int index) = 0;
    virtual void StartPage(TPreparedPage& page, int index) = 0;
    // Drops the document after a Start without completing it, when the
    // user stopped the export; a file being written is not created.
    virtual void Cancel() {}

    // Options.
    QString FileName;
    bool ShowDialog = true;
    bool ExportNotPrintable = false;
    QString DefaultPath;
    QString SaveDialogTitle;  // the caption of a save box the dialog shows
    bool OverwritePrompt = false;
    QIODevice* Stream = nullptr;  // when set, written there; not owned
    QString PageNumbers;          // "1,3,5-12"; empty means all
    bool CurPage = false;
    bool SlaveExport = false;
    TReport* Report = nullptr;  // set by the export driver; not owned
    QString DefaultExt;
    QString FilterDesc;
    bool ShowProgress = true;
    bool UseFileCache = false;
    platform::DateTime CreationTime = 0;
    bool DataOnly = false;
};

}  // namespace ledgrove
