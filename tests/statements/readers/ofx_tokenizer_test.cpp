#include "statements/readers/ofx_tokenizer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStringList>
#include <random>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace ledgrove::test {
namespace {

using Items = std::vector<std::pair<QString, QString>>;

// The plain form of the tokenizer: a copy of the window per step, as slow
// as it is obvious. The fast tokenizer must produce the same items.
Items naiveItems(const QStringList& lines)
{
    Items out;
    qsizetype next = 0;
    bool started = false, wantMore = false, ended = false;
    QString window, tag, value;
    bool hasTag = false;
    for (;;) {
        if (!started) {
            // The root's start tag, blanks allowed before its ">", also a
            // line end: the lines up to the next one that holds anything
            // are searched as one.
            static const QRegularExpression root[] = {
                QRegularExpression(QStringLiteral("<OFX[\\x00-\\x20]*>")),
                QRegularExpression(QStringLiteral("<OFC[\\x00-\\x20]*>"))};
            static const QRegularExpression cut(QStringLiteral("<OF[XC][\\x00-\\x20]*$"));
            while (next < lines.size()) {
                QString line = lines.at(next++);
                if (line.contains(cut)) {
                    qsizetype more = next;
                    while (more < lines.size() && platform::trim(lines.at(more)).isEmpty()) ++more;
                    if (more < lines.size() && platform::trim(lines.at(more)).startsWith('>')) {
                        line = platform::trim(line) + platform::trim(lines.at(more));
                        next = more + 1;
                    }
                }
                QRegularExpressionMatch m = root[0].match(line);
                if (!m.hasMatch()) m = root[1].match(line);
                if (m.hasMatch()) {
                    started = true;
                    window += platform::trim(line.mid(m.capturedEnd()));
                    wantMore = true;
                    break;
                }
            }
        }
        if (started && wantMore) {
            wantMore = false;
            if (next < lines.size()) window += platform::trim(lines.at(next++));
        }
        ended = next >= lines.size();
        if (ended && window.isEmpty()) break;
        if (!hasTag) {
            qsizetype lt = window.indexOf(QLatin1Char('<'));
            qsizetype gt = window.indexOf(QLatin1Char('>'));
            if ((lt < 0 || gt < 0) && !ended) {
                wantMore = true;
                continue;
            }
            if (lt < 0) lt = window.size();
            if (gt < 0) gt = window.size();
            if (gt > lt) {
                tag = platform::upperAscii(window.mid(lt, gt - lt + 1));
                hasTag = true;
            }
            window = window.mid(gt + 1);
            continue;
        }
        if (window.isEmpty()) {
            wantMore = true;
            continue;
        }
        const qsizetype lt = window.indexOf(QLatin1Char('<'));
        if (lt < 0 && !ended) {
            wantMore = true;
            continue;
        }
        value = platform::trim(lt < 0 ? window : window.left(lt));
        window = lt < 0 ? QString() : window.mid(lt);
        out.emplace_back(tag, value);
        hasTag = false;
    }
    return out;
}

Items fastItems(const QStringList& lines)
{
    Items out;
    platform::ListLineSource source(lines);
    OfxTokenizer t(source);
    int guard = 0;
    while (t.hasInput() && ++guard < 100000) {
        if (!t.advance()) continue;
        out.emplace_back(t.tag().toString(), t.value().toString());
        t.clearToken();
    }
    return out;
}

TEST(OfxTokenizer, AgreesWithThePlainFormOnRandomText)
{
    // Short lines of few characters, and long lines with the characters
    // around the letters and beyond ASCII, which the scans that look at
    // several characters at once treat apart.
    const struct {
        const char16_t* alphabet;
        int maxLength;
    } shapes[] = {
        {u"<<>>/ aB\t", 12},
        {u"<<>>/ aAzZ`{@[\u00e9\u0161\uff3e\t", 40},
    };
    for (const auto& shape : shapes) {
        const QString alphabet = QString::fromUtf16(shape.alphabet);
        // The root's start tag, also padded and cut by line ends.
        const QString roots[] = {QStringLiteral("<OFX>"), QStringLiteral("<OFC \t>"),
                                 QStringLiteral("<OFX\n>"), QStringLiteral("<OFC \n \n>"),
                                 QStringLiteral("<OFX\nx>")};
        std::mt19937 rng(20240601);
        for (int round = 0; round < 3000; ++round) {
            QStringList lines;
            // Some long inputs, so the consumed front of the buffer is cut off.
            const int count = round % 100 == 0 ? 2000 : int(rng() % 6) + 1;
            const int start = int(rng() % count);
            for (int i = 0; i < count; ++i) {
                QString line;
                const int len = int(rng() % unsigned(shape.maxLength));
                for (int k = 0; k < len; ++k) line += alphabet.at(rng() % alphabet.size());
                if (i == start)
                    line.insert(int(rng() % (line.size() + 1)), roots[rng() % std::size(roots)]);
                lines << line.split(QLatin1Char('\n'));
            }
            SCOPED_TRACE(lines.join(QStringLiteral("\\n")).toStdString());
            ASSERT_EQ(fastItems(lines), naiveItems(lines));
        }
    }
}

// Tags, CDATA sections and values cut by line ends, in a file long enough
// that the consumed front of the buffer is cut off while a tag still waits
// for its value, and one value longer than what is cut at a time.
TEST(OfxTokenizer, ItemsCutByLineEndsInALongFile)
{
    QStringList lines{QStringLiteral("header <OFX>")};
    Items expected;
    const QString longValue = QString(60, QLatin1Char('v'));
    for (int i = 0; i < 300; ++i) {
        const QString n = QString::number(i);
        lines << QStringLiteral("<na") << QStringLiteral("me>  ") << QStringLiteral("<![CD")
              << QStringLiteral("ATA[ Name ") + n << QStringLiteral("]") << QStringLiteral("]><mem")
              << QStringLiteral("o>Memo") << QStringLiteral(" ") + n + QStringLiteral(" </")
              << QStringLiteral("MEMO>");
        expected.emplace_back(QStringLiteral("<NAME>"), QStringLiteral("Name ") + n);
        expected.emplace_back(QStringLiteral("<MEMO>"), QStringLiteral("Memo") + n);
        expected.emplace_back(QStringLiteral("</MEMO>"), QString());
        if (i == 150) {
            lines << QStringLiteral("<LONG>");
            QString value;
            for (int k = 0; k < 200; ++k) {
                lines << longValue;
                value += longValue;
            }
            expected.emplace_back(QStringLiteral("<LONG>"), value);
        }
    }
    // A tag still waiting for its value when the text ends is dropped.
    expected.pop_back();
    ASSERT_EQ(fastItems(lines), expected);
}

}  // namespace
}  // namespace ledgrove::test
