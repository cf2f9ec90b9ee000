#pragma once

// What the writer tests share: pinned formats and clock, fresh writer
// options, and a model that is emptied after each test.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/format_settings.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/security_registry.h"
#include "statements/text/date_helper.h"
#include "statements/writers/ofx_writer.h"
#include "statements/writers/qif_writer.h"

namespace ledgrove::test {

inline platform::FormatSettings germanFormats()
{
    platform::FormatSettings fs = platform::FormatSettings::usEnglish();
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    fs.dateSeparator = QLatin1Char('.');
    fs.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    fs.listSeparator = QLatin1Char(';');
    return fs;
}

class WriterTest : public ::testing::Test {
protected:
    WriterTest()
    {
        clock.current = platform::fromYmd(2020, 5, 6, 15, 30, 0);
        resetOFXWriterOptions();
        resetQIFWriterOptions();
        resetDateState();
    }
    ~WriterTest() override
    {
        resetOFXWriterOptions();
        resetQIFWriterOptions();
        resetParsedAccounts();
        resetSecurityRegistry();
    }

    // An account of the model (the model's list owns it).
    static TParsedAccount* account(std::uint8_t type, const QString& id = QString())
    {
        auto* a = new TParsedAccount(QStringLiteral("statement.ofx"));
        a->SetAccountType(type);
        a->SetAccountID(id);
        return a;
    }
    // A transaction owned by its account.
    static TParsedTransaction* transaction(TParsedAccount* a, platform::DateTime date,
                                           double amount, const QString& payee = QString(),
                                           const QString& memo = QString())
    {
        auto* t = new TParsedTransaction(a);
        t->SetDate(date);
        t->SetAmount(amount);
        if (!payee.isEmpty()) t->SetPayee(payee);
        if (!memo.isEmpty()) t->SetMemo(memo);
        return t;
    }

    platform::ScopedFormatSettings formats{platform::FormatSettings::usEnglish()};
    platform::FakeClock clock;
    platform::ScopedClock pinnedClock{clock};
};

// The value of the first line that starts with `tag`, without the tag;
// a null text when no line does.
inline QString valueOf(const QStringList& lines, const QString& tag)
{
    for (const QString& line : lines)
        if (line.startsWith(tag)) return line.mid(tag.size());
    return QString();
}

}  // namespace ledgrove::test
