#include "platform/legacy_text.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "platform/error.h"
#include "support/qt_printers.h"

namespace ledgrove::platform {
namespace {

TEST(LegacyText, Decoding)
{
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
    f.write("!Type:Bank\r\nPCaf\xE9\nT-1.00\r^\r\n");
    f.close();
    EXPECT_EQ(readTextFileLines(path), QStringList({"!Type:Bank", "PCafé", "T-1.00", "^"}));
    EXPECT_THROW(readTextFile(dir.filePath(QStringLiteral("missing.qif"))), Error);
}

}  // namespace
}  // namespace ledgrove::platform
