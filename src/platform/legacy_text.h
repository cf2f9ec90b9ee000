#pragma once

// Legacy text (statement files, "origin.txt"): a byte-order mark decides when
// present, else strict UTF-8 when the bytes are valid UTF-8, else Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ledgrove::platform {

QString decodeLegacyText(const QByteArray& bytes);
// Whole file as bytes; throws ledgrove::Error with a readable message.
QByteArray readFileBytes(const QString& path);
// Whole file decoded and split into lines, as splitLines(readTextFile(path))
// gives them, but decoded line by line from `chunkBytes` of the file at a
// time (the chunk size changes nothing but the cost).
// Throws ledgrove::Error with a readable message when the file can't be read.
QStringList readTextFileLines(const QString& path, qsizetype chunkBytes = 64 * 1024);
QString readTextFile(const QString& path);

}  // namespace ledgrove::platform
