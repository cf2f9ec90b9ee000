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
bool ExportReport(TReport& report, TCustomExportFilter& filter);

}  // namespace ledgrove
