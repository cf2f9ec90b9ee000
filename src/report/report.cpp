/*
 * Loads templates into the report, binds datasets under their names, and hands preparing and
 * exporting on to PrepareReportPages and ExportReport.
 */
#include "report/report.h"

#include <QBuffer>

#include "platform/error.h"
#include "platform/text.h"
#include "report/export_driver.h"
#include "report/report_dataset.h"
#include "report/report_preparer.h"
#include "report/report_resources.h"

namespace ledgrove {

void TReport::LoadFromStream(QIODevice& stream)
{
    // Parsed into a local first, so a load that throws leaves template_ and hasTemplate_ as they
    // were.
    TReportTemplate loaded = LoadReportTemplate(stream);
    template_ = std::move(loaded);
    hasTemplate_ = true;
    // A name already set is kept.
    if (Name.isEmpty()) Name = template_.Name;
}

void TReport::LoadFromResource(const QString& resourceName)
{
    QByteArray bytes = ReportResource(resourceName);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    LoadFromStream(buffer);
}

void TReport::AddDataSet(TDBDataset* dataSet)
{
    if (!dataSet) return;
    // Names compare ASCII case-insensitively; a match is replaced in place, so the dataset keeps
    // its position in the list.
    for (TDBDataset*& d : dataSets_) {
        if (platform::sameTextAscii(d->UserName, dataSet->UserName)) {
            d = dataSet;
            return;
        }
    }
    dataSets_.push_back(dataSet);
}

TDBDataset* TReport::FindDataSet(const QString& userName) const
{
    for (TDBDataset* d : dataSets_)
        if (platform::sameTextAscii(d->UserName, userName)) return d;
    return nullptr;
}

void TReport::PrepareReport()
{
    PrepareReportPages(*this);
}

bool TReport::Export(TCustomExportFilter& filter)
{
    return ExportReport(*this, filter);
}

}  // namespace ledgrove
