/*
 * Helpers shared by the zip tests: they run python3 to make archives with an independent tool,
 * read and write whole files, and read or patch little-endian 32-bit fields in archive bytes.
 */
#pragma once

// Archives made by an independent tool, and byte patches for damaged ones.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace ledgrove::test {

// Runs python3 with a script; argv[1..] are `args`. True on exit code 0.
inline bool runPython(const QString& script, const QStringList& args = {})
{
    QProcess p;
    // Prefers /usr/bin/python3 when it exists, and otherwise uses the python3 found on the search
    // path.
    p.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                              : QStringLiteral("python3"),
            QStringList{QStringLiteral("-c"), script} + args);
    // A run that does not finish within 60 seconds gives false without a failure message.
    if (!p.waitForFinished(60000)) return false;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return false;
    }
    return true;
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    // An unreadable file gives an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeBytes(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // A failed ASSERT returns from this helper only, and the calling test carries on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

inline void put32(QByteArray& data, qsizetype at, quint32 v)
{
    // Least significant byte first: 100000 (0x186A0) becomes A0 86 01 00.
    for (int i = 0; i < 4; ++i) data[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

inline quint32 get32(const QByteArray& data, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(data[at + i]);
    return v;
}

}  // namespace ledgrove::test
