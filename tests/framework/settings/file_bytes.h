#pragma once

// Whole-file reads and writes for the settings tests.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace ledgrove::test {

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

}  // namespace ledgrove::test
