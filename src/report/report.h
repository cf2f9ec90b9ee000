#pragma once

// The report as the exporters see it: name, file name, prepared pages and
// the preview showing it (if any). The template and the preparer fill it.

#include <QString>

#include "report/prepared_pages.h"

namespace ledgrove {

// What an export asks of the preview window that shows the report.
class TReportPreview {
public:
    virtual ~TReportPreview() = default;
    virtual bool OutlineVisible() const = 0;
    virtual int PageNo() const = 0;  // 1-based page shown
};

struct TPreviewOptions {
    bool OutlineVisible = false;
};

class TReport {
public:
    QString Name;
    QString FileName;  // the template's file name, may be empty
    TPreparedPages PreparedPages;
    TPreviewOptions PreviewOptions;
    TReportPreview* Preview = nullptr;  // not owned
};

}  // namespace ledgrove
