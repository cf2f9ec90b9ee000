#pragma once

// The report: its template, the datasets bound to it, the prepared pages
// and the preview showing it (if any). Load a template, add the datasets,
// PrepareReport, then Export through a filter or show the pages.

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "platform/error.h"
#include "report/prepared_pages.h"
#include "report/report_template.h"

class QIODevice;

namespace ledgrove {

class TCustomExportFilter;
class TDBDataset;

// What an export asks of the preview window that shows the report.
class TReportPreview {
public:
    virtual ~TReportPreview() = default;
    virtual bool OutlineVisible() const = 0;
    virtual int PageNo() const = 0;  // 1-based page shown
};

// What long work on a report reports to its progress callback.
enum class TReportWork {
    Rows,   // rows laid out so far, of all rows
    Pages,  // pages written or painted so far, of all pages (0: not known yet)
};

// Thrown when the progress callback asks to stop.
class TReportCancelled : public Error {
public:
    TReportCancelled() : Error(QStringLiteral("The report was cancelled.")) {}
};

struct TPreviewOptions {
    bool OutlineVisible = false;
};

class TReport {
public:
    QString Name;
    QString FileName;     // the report's file name, may be empty; exports propose it
    QString Description;  // the report's description (title) text
    TPreparedPages PreparedPages;
    TPreviewOptions PreviewOptions;
    TReportPreview* Preview = nullptr;  // not owned

    // Asked for names the report does not know; leaving `value` invalid
    // means the name is unknown.
    std::function<void(const QString& name, QVariant& value)> OnGetValue;

    // Called often during preparing, exporting and painting, with the work
    // done so far; returning false stops the work with TReportCancelled.
    std::function<bool(TReportWork work, int done, int total)> OnProgress;
    // Throws TReportCancelled when the progress callback asks to stop.
    void ReportProgress(TReportWork work, int done, int total) const
    {
        if (OnProgress && !OnProgress(work, done, total)) throw TReportCancelled();
    }

    // Replaces the template; throws Error when the stream holds no valid
    // template (the previous template is kept then).
    void LoadFromStream(QIODevice& stream);
    // The built-in template of that resource name; throws Error when missing.
    void LoadFromResource(const QString& resourceName);
    bool HasTemplate() const { return hasTemplate_; }
    const TReportTemplate& Template() const { return template_; }

    // Binds a dataset under its UserName; not owned. A second dataset of the
    // same name replaces the first.
    void AddDataSet(TDBDataset* dataSet);
    TDBDataset* FindDataSet(const QString& userName) const;
    const std::vector<TDBDataset*>& DataSets() const { return dataSets_; }

    // Builds the prepared pages afresh from the template and the datasets.
    // Throws Error when there is no template, a dataset is missing or an
    // expression is wrong; the pages are empty then.
    void PrepareReport();

    // Runs the export driver over the prepared pages (see ExportReport).
    bool Export(TCustomExportFilter& filter);

private:
    TReportTemplate template_;
    bool hasTemplate_ = false;
    std::vector<TDBDataset*> dataSets_;
};

}  // namespace ledgrove
