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
// Whole file decoded and split into lines (CR LF, LF or lone CR).
// Throws ledgrove::Error with a readable message when the file can't be read.
QStringList readTextFileLines(const QString& path);
QString readTextFile(const QString& path);

}  // namespace ledgrove::platform
