#pragma once

#include <QString>

namespace ledgrove {

// Strips bank prefixes and leading/trailing dates from a payee text.
QString CleanPayee(const QString& payee);

}  // namespace ledgrove
