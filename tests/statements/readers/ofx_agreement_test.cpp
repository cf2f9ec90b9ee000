// Our OFX reader against an independent one: for the project's own
// fixtures, the transactions (count, amounts, calendar days, payees, check
// numbers, account numbers) must agree with what `ofxdump` reports.
//
// Documented differences, kept out of the fixtures' way: we ignore time
// zones (the other tool reports UTC), and we rewrite payees that start with
// a bank phrase such as "POS PURCHASE" from the memo.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/dates.h"
#include "platform/numbers.h"
#include "statements/readers/ofx_reader.h"
#include "statements/readers/reader_test_support.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

// One transaction as the ofxdump tool prints it, each field kept as the tool's text.
struct DumpedTransaction {
    QString accountId;
    QString posted;
    QString amount;
    QString payee;
    QString checkNum;
};

// Runs ofxdump on one file and cuts its standard output at each transaction callback's header,
// reading "key: value" lines until the next callback's header begins. Returns an empty list when
// the tool does not finish within 30 seconds.
QList<DumpedTransaction> runOfxdump(const QString& tool, const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(tool, {path});
    if (!p.waitForFinished(30000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QList<DumpedTransaction> result;
    const QStringList blocks = out.split(QStringLiteral("ofx_proc_transaction():"));
    // Starts at 1 because the text before the first transaction header belongs to no transaction.
    for (qsizetype b = 1; b < blocks.size(); ++b) {
        DumpedTransaction t;
        for (const QString& raw : blocks[b].split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            // Without this stop, fields printed by a later account or statement callback would
            // overwrite this transaction's fields.
            if (line.endsWith(QLatin1String("():"))) break;  // the next callback's block
            const qsizetype colon = line.indexOf(QLatin1String(": "));
            // Lines with no ": " separator carry no field.
            if (colon < 0) continue;
            const QString key = line.left(colon).trimmed();
            const QString value = line.mid(colon + 2).trimmed();
            // The account line's value holds more than one word and its second word is compared; a
            // single word is taken whole, e.g. "a b" gives "b" and "a" gives "a".
            if (key == QLatin1String("Account ID"))
                t.accountId = value.split(QLatin1Char(' '), Qt::SkipEmptyParts).value(1, value);
            else if (key == QLatin1String("Date posted"))
                t.posted = value;
            else if (key == QLatin1String("Total money amount"))
                t.amount = value;
            else if (key == QLatin1String("Name of payee or transaction description"))
                t.payee = value;
            else if (key == QLatin1String("Check number"))
                t.checkNum = value;
        }
        result << t;
    }
    return result;
}

// "Thu Jan  4 12:00:00 2024 UTC" -> 2024-01-04
QString calendarDayOfDump(const QString& text)
{
    // Captures the month name, the day and the year; the time and the zone are matched but not
    // kept, so only the calendar day is compared.
    static const QRegularExpression re(
        QStringLiteral(R"(^\w{3} (\w{3}) +(\d{1,2}) \d\d:\d\d:\d\d (\d{4}))"));
    const auto m = re.match(text);
    // The "?" prefix makes an unreadable date differ from every calendarDay text and shows the raw
    // value in the failure.
    if (!m.hasMatch()) return QStringLiteral("?") + text;
    // indexOf plus one turns "Jan" into 1; an unknown name would give 0 and print as "00".
    static const QStringList months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1-%2-%3")
        .arg(m.captured(3))
        .arg(months.indexOf(m.captured(1)) + 1, 2, 10, QLatin1Char('0'))
        .arg(m.captured(2).toInt(), 2, 10, QLatin1Char('0'));
}

// Formats our date as year-month-day only, so a difference in time of day or zone does not count.
QString calendarDay(platform::DateTime d)
{
    const platform::DateParts p = platform::decodeDate(d);
    return QStringLiteral("%1-%2-%3")
        .arg(p.year)
        .arg(p.month, 2, 10, QLatin1Char('0'))
        .arg(p.day, 2, 10, QLatin1Char('0'));
}

class OfxAgreementTest : public ReaderTest {};

TEST_F(OfxAgreementTest, FixturesAgreeWithAnIndependentReader)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ofxdump"));
    // The comparison needs the external tool, so without it the test is skipped rather than
    // failed.
    if (tool.isEmpty()) GTEST_SKIP() << "ofxdump is not installed";
    for (const char* name : {"bank_statement.ofx", "card_statement.qfx", "savings_one_line.qbo"}) {
        SCOPED_TRACE(name);
        const QString path = testDataDir() + QStringLiteral("/ofx/") + QLatin1String(name);
        const QList<DumpedTransaction> expected = runOfxdump(tool, path);
        // Guards against passing with both sides empty.
        ASSERT_FALSE(expected.isEmpty());

        ReaderSpy local;
        // Both the returned count and the number of handed transactions must match the dump.
        const int count = TOFXParser::ParseFile(path, local.load(), local.view());
        ASSERT_EQ(count, expected.size());
        ASSERT_EQ(local.items.size(), size_t(expected.size()));
        for (qsizetype i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const TParsedTransaction& t = *local.items[size_t(i)];
            const DumpedTransaction& e = expected[i];
            EXPECT_EQ(calendarDay(t.Date()), calendarDayOfDump(e.posted));
            // Two decimals, fixed point, to match the tool's amount text.
            EXPECT_EQ(platform::fixedText(t.Amount(), 2), e.amount);
            EXPECT_EQ(t.Payee(), e.payee);
            EXPECT_EQ(t.CheckNum(), e.checkNum);
            EXPECT_EQ(t.AccountID(), e.accountId);
        }
        // A fresh spy and no leftover accounts, so each file's rows and accounts start from
        // nothing.
        local = ReaderSpy();
        resetParsedAccounts();
    }
}

}  // namespace
}  // namespace ledgrove::test
