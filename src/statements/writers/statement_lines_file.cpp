/*
 * Turns writer lines into file bytes and saves them. Each line gets CR LF, and the text goes to
 * UTF-8 directly or, for any other encoding, through Qt's converters one character at a time.
 * SaveStatementLines encodes first and hands the bytes to an atomic file write. OneLineText is the
 * guard writers apply to values before putting them on a line.
 */
#include "statements/writers/statement_lines_file.h"

#include <QStringEncoder>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace ledgrove {

namespace {

bool isUtf8Name(const QByteArray& name)
{
    // Compared lower-cased, so "UTF-8", "utf8" and "Utf-8" take the direct path; any other
    // spelling goes through QStringEncoder.
    const QByteArray n = name.toLower();
    return n == "utf-8" || n == "utf8";
}

}  // namespace

QString OneLineText(const QString& s)
{
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() < 0x20) c = QLatin1Char(' ');
    return out;
}

QByteArray EncodeStatementLines(const QStringList& lines, const QByteArray& encodingName)
{
    QString text;
    for (const QString& line : lines) {
        text += line;
        // CR LF follows the last line too; an empty list gives empty bytes.
        text += QLatin1String("\r\n");
    }
    if (isUtf8Name(encodingName)) return text.toUtf8();

    QStringEncoder encoder(encodingName.constData());
    // Checked before any encoding, so an unknown name throws and SaveStatementLines writes
    // nothing.
    if (!encoder.isValid())
        throw Error(
            QStringLiteral("Unknown text encoding \"%1\"").arg(QString::fromLatin1(encodingName)));
    // Encode character by character so that one the code page lacks
    // becomes "?" instead of whatever substitute the converter picks.
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A valid surrogate pair is one character; a lone surrogate is taken as a unit of its own.
        const qsizetype len =
            (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
                ? 2
                : 1;
        const QStringView ch = QStringView(text).mid(i, len);
        i += len - 1;
        // ASCII is copied as its own byte without asking the converter.
        if (ch.size() == 1 && ch.at(0).unicode() < 0x80) {
            out += char(ch.at(0).unicode());
            continue;
        }
        // A fresh stateless encoder per character keeps one failure from marking the characters
        // after it.
        QStringEncoder one(encodingName.constData(), QStringConverter::Flag::Stateless);
        const QByteArray bytes = one.encode(ch);
        // A converter substitutes "?" or SUB (0x1A) for what it cannot map.
        if (one.hasError() || bytes.isEmpty() || bytes == "\x1a")
            out += '?';
        else
            out += bytes;
    }
    return out;
}

void SaveStatementLines(const QStringList& lines, const QString& path,
                        const QByteArray& encodingName)
{
    platform::writeFileAtomically(path, EncodeStatementLines(lines, encodingName));
}

}  // namespace ledgrove
