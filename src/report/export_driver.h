#pragma once

namespace ledgrove {

class TReport;
class TCustomExportFilter;

// Runs one export of the report's prepared pages through `filter`:
// ShowModal (when ShowDialog), Start, then per selected page StartPage, the
// page background object "_pagebackground", each band and its objects
// through ExportObject, FinishPage; finally Finish. After a successful Start,
// FinishPage and Finish are called also when an error occurs; the first
// error is then passed on. Returns false when the dialog was cancelled or
// Start found nowhere to write.
// Pages written are reported to the report's progress callback; when it
// asks to stop, the filter drops the document (Cancel) instead of
// finishing it, and TReportCancelled is passed on.
bool ExportReport(TReport& report, TCustomExportFilter& filter);

// The same export straight from the template: each page is laid out,
// exported and dropped before the next, so a long report never holds more
// than one page. Used for exports of all pages; report.PreparedPages stays
// empty.
bool PrepareAndExportReport(TReport& report, TCustomExportFilter& filter);

}  // namespace ledgrove
