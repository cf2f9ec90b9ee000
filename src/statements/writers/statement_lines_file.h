#pragma once

// Saving the lines a statement writer produced: one file, replaced
// atomically, every line ended by CR LF, text in the named encoding.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ledgrove {

// A value made safe to stand after a tag or record code: every character
// below 32 (CR and LF among them) becomes a blank, so text from a statement
// can never end its line and start a record or element of its own.
QString OneLineText(const QString& s);

// The lines encoded with `encodingName` (a name Qt's converters know, e.g.
// "UTF-8", "windows-1252"); characters the encoding lacks become "?".
// Throws ledgrove::Error for an unknown encoding.
QByteArray EncodeStatementLines(const QStringList& lines, const QByteArray& encodingName);

// Writes the encoded lines to `path`; a failure leaves an old file intact
// and throws ledgrove::Error.
void SaveStatementLines(const QStringList& lines, const QString& path,
                        const QByteArray& encodingName);

}  // namespace ledgrove
