/*
 * Resolves test folders: artifacts and fixtures from build-time paths, scratch from the variable
 * that the shared test main sets.
 */
#include "support/test_env.h"

#include <QDir>

namespace ledgrove::test {

QString artifactDir(const QString& sub)
{
    QString dir = QStringLiteral(LEDGROVE_ARTIFACT_DIR);
    if (!sub.isEmpty())
        dir += QLatin1Char('/') + sub;
    QDir().mkpath(dir);
    return dir;
}

QString testDataDir()
{
    return QStringLiteral(LEDGROVE_TEST_DATA_DIR);
}

QString scratchDir()
{
    // Empty when that variable is unset.
    return QString::fromLocal8Bit(qgetenv("LEDGROVE_TEST_SCRATCH"));
}

}  // namespace ledgrove::test
