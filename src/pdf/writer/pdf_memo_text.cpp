// Memo objects written as PDF text.

#include "pdf/writer/pdf_export.h"
#include "report/report_view.h"

namespace ledgrove {

void TPDFExport::DrawMemoView(TCustomMemoView&) {}

}  // namespace ledgrove
