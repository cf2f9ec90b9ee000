/*
 * Checks decodeLegacyText, which turns bytes of unknown encoding into text, and the file readers
 * built on it. A byte-order mark selects UTF-8 or UTF-16 and is dropped from the result. Otherwise
 * the table expects UTF-8 when every sequence is valid and cp1252 when any is not.
 * readTextFileLines and FileLineSource must return exactly the lines that decoding the whole file
 * and splitting it would give, for every chunk size tried.
 */
#include "platform/legacy_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/error.h"
#include "platform/text.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(LegacyText, Decoding)
{
    // Bytes 0x81 and 0x8D, which cp1252 leaves unassigned, are expected as the code points of the
    // same value. An overlong, surrogate or truncated sequence makes the whole input cp1252, so
    // ab\xC3 gives "abÃ".
    struct Case {
        const char* name;
        QByteArray bytes;
        QString expected;
    } cases[] = {
        {"ascii", QByteArray("plain"), QStringLiteral("plain")},
        {"utf8", QByteArray("M\xC3\xBCller \xE2\x82\xAC"), QStringLiteral("Müller €")},
        {"utf8 bom", QByteArray("\xEF\xBB\xBFx\xC3\xA4"), QStringLiteral("xä")},
        {"cp1252", QByteArray("M\xFCller \x80 \x93q\x94"), QStringLiteral("Müller € “q”")},
        {"cp1252 undefined", QByteArray("\x81\x8D"), QString(QChar(0x81)) + QChar(0x8D)},
        {"overlong is not utf8", QByteArray("\xC0\xAF"), QStringLiteral("À¯")},
        {"surrogate is not utf8", QByteArray("\xED\xA0\x80"), QStringLiteral("í\u00A0€")},
        {"truncated is not utf8", QByteArray("ab\xC3"), QStringLiteral("abÃ")},
        {"utf16le bom",
         QByteArray("\xFF\xFE"
                    "a\0\xE4\0",
                    6),
         QStringLiteral("aä")},
        {"utf16be bom", QByteArray("\xFE\xFF\0a\0\xE4", 6), QStringLiteral("aä")},
        {"empty", QByteArray(), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(decodeLegacyText(c.bytes), c.expected);
    }
}

TEST(LegacyText, ReadFileLines)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.qif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Mixes CRLF, LF and a lone CR as line ends. Byte 0xE9 on its own is not valid UTF-8, so the
    // file reads as cp1252 and gives "Café". The final break adds no empty last line.
    f.write("!Type:Bank\r\nPCaf\xE9\nT-1.00\r^\r\n");
    f.close();
    EXPECT_EQ(readTextFileLines(path), QStringList({"!Type:Bank", "PCafé", "T-1.00", "^"}));
    // A missing file is reported by throwing Error, not by returning empty text.
    EXPECT_THROW(readTextFile(dir.filePath(QStringLiteral("missing.qif"))), Error);
}

// Line by line from the file gives what decoding the whole file and then
// splitting it gives, wherever the chunks happen to end.
TEST(LegacyText, ReadFileLinesAsWholeText)
{
    // A line far longer than the small chunk sizes, with a two-byte UTF-8 letter in its middle, so
    // the reader must join many reads into one line.
    const QByteArray longLine = QByteArray(300, 'x') + "\xC3\xA4" + QByteArray(300, 'y');
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"breaks", QByteArray("a\r\nb\rc\nd\r\r\ne\n\nf")},
        {"ends in cr", QByteArray("a\r\nb\r")},
        {"only breaks", QByteArray("\r\n\r\r\n\n")},
        {"utf8", QByteArray("M\xC3\xBCller\r\n\xE2\x82\xAC 5\r\n")},
        {"late cp1252", QByteArray("ok\r\n\xC3\xA4\r\nM\xFCller\r\n")},
        {"cp1252 on the last line", QByteArray("\xE2\x82\xAC\na\r\nb\x80")},
        {"sequence cut by a break", QByteArray("a\xC3\nb")},
        {"mark", QByteArray("\xEF\xBB\xBFx\xC3\xA4\r\ny\r\n")},
        {"mark then invalid", QByteArray("\xEF\xBB\xBF\xE2\x82\nz\xFF\r\n")},
        {"mark on a later line", QByteArray("a\n\xEF\xBB\xBF\x62\n")},
        {"marks twice", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF\xC3\xA4\n\xEF\xBB\xBF\xEF\xBB\xBF")},
        {"mark alone", QByteArray("\xEF\xBB\xBF")},
        {"utf16le", QByteArray("\xFF\xFEx\0\r\0\n\0y\0", 10)},
        {"long line", longLine + "\r\n" + longLine},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.ofx"));
    for (const auto& c : cases) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        // The expected lines come from the whole-text decoder, so each case checks agreement
        // rather than fixed strings. A cp1252 byte on a late line, a mark after the first line, or
        // a sequence cut by a break must change the decoding just as they do for the whole bytes.
        const QStringList expected = splitLines(decodeLegacyText(c.bytes));
        // The small chunk sizes put read boundaries inside marks, multibyte sequences and CR LF
        // pairs at varying offsets; 65536 reads each file in one go.
        for (const qsizetype chunk : {1, 2, 3, 5, 64, 65536}) {
            SCOPED_TRACE(std::string(c.name) + ", chunk " + std::to_string(chunk));
            EXPECT_EQ(readTextFileLines(path, chunk), expected);
            // FileLineSource hands out one line per next() call and returns false at the end;
            // readFailed must stay false for these readable files.
            FileLineSource source(path, chunk);
            QStringList pulled;
            for (QString line; source.next(line);) pulled << line;
            EXPECT_EQ(pulled, expected);
            EXPECT_FALSE(source.readFailed());
        }
    }
}

}  // namespace
}  // namespace ledgrove::platform
