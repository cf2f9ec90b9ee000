#pragma once

// Built-in report templates, by resource name.

#include <QByteArray>
#include <QString>

namespace ledgrove {

// The template bytes of the built-in resource `name` (for example
// "REP_PARSED_TRANSACTIONS"); throws Error when there is none.
QByteArray ReportResource(const QString& name);

}  // namespace ledgrove
