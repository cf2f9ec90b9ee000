#include "report/report_resources.h"

#include <QFile>

#include "platform/error.h"

// The templates live in a static library: nothing would pull them into the
// program unless they are registered explicitly (outside any namespace).
static void initReportResources()
{
    Q_INIT_RESOURCE(reports);
}

namespace ledgrove {

QByteArray ReportResource(const QString& name)
{
    static const bool registered = [] {
        initReportResources();
        return true;
    }();
    (void)registered;
    // Names are plain identifiers; anything else cannot name a built-in one.
    bool plain = !name.isEmpty();
    for (QChar c : name)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('_')) plain = false;
    QFile file(QStringLiteral(":/reports/") + name);
    if (!plain || !file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Resource %1 not found").arg(name));
    return file.readAll();
}

}  // namespace ledgrove
