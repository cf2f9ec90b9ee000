#pragma once

#include <QString>

namespace ledgrove {

// Text as it comes out of the Windows-1252 code page and then 7-bit ASCII:
// a character outside Windows-1252 becomes "?", an accented letter its base
// letter, any other non-ASCII character "?", and control characters below
// 32 a blank. The length never changes (a surrogate pair gives "??").
QString FoldToAscii(const QString& s);

}  // namespace ledgrove
