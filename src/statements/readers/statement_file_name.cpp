/*
 * Splits a path into its last component and that component's upper-cased extension, treating "/"
 * and "\" alike.
 */
#include "statements/readers/statement_file_name.h"

#include <algorithm>

#include "platform/text.h"

namespace ledgrove {

QString statementFileName(const QString& path)
{
    // lastIndexOf gives -1 for a missing separator, so the max picks whichever separator comes
    // last, or -1 when there is neither.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.mid(cut + 1);
}

QString statementFileExtension(const QString& path)
{
    const QString name = statementFileName(path);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0) return QString();
    return platform::upperText(name.mid(dot + 1));
}

}  // namespace ledgrove
