#pragma once

// Generated statements shared by the benchmarks, written once per process
// into a scratch folder.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "support/generated_statement.h"

namespace ledgrove::bench {

inline QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The path of an OFX 2 bank statement with `n` transactions.
inline QString generateOfx(int n)
{
    const QString path = workDir().path() + QStringLiteral("/bench_%1.ofx").arg(n);
    if (QFile::exists(path)) return path;
    const QByteArray out = test::generatedOfxStatement(n);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) return QString();
    return path;
}

}  // namespace ledgrove::bench
