/*
 * Checks how TQIFWriter turns parsed accounts and transactions into QIF lines, using one table of
 * cases per behaviour, under German or default number settings. The record helper passes
 * TransactionToQIF a list that already holds "stale". No expected result contains that line, so
 * each call returns only the new record. SetDateFormat, SetLimitMemo, SetLimitCategory and
 * SetPassTransactionID are static setters. Within a test, a value set by one case stays in force
 * for every case after it. Accounts and transactions come from the WriterTest helpers account()
 * and transaction().
 */
#include "statements/writers/qif_writer.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <functional>

#include "statements/writers/writer_test_support.h"

namespace ledgrove::test {
namespace {

using platform::fromYmd;

// Target numbers are passed as the last argument of TransactionToQIF and QIFAccountInfo. Entry 9
// of BuildQIFTargetList below is the non-US list name, which matches OldMoneyNonUS.
constexpr std::uint8_t Quicken2017 = 0, Quicken2015 = 1, YNAB = 4, NetSuite = 6, MYOB = 7,
                       OldMoneyNonUS = 9;

class QifWriterTest : public WriterTest {
protected:
    // The default number pattern has an explicit negative section. The fixed "0.0000" price
    // pattern is what produces investment lines such as I10.0000 and O1.5000.
    static QStringList record(TParsedTransaction* t, std::uint8_t target = Quicken2017,
                              const QString& numbers = QStringLiteral("0.00;-0.00"),
                              bool alwaysCleared = false)
    {
        QStringList lines{"stale"};
        return TQIFWriter::TransactionToQIF(t, lines, numbers, QStringLiteral("0.0000"),
                                            alwaysCleared, target);
    }
};

TEST_F(QifWriterTest, DatesAndNumbersIgnoreTheLocaleSeparators)
{
    // German settings use a comma as the decimal separator, so each dot in an expected total shows
    // that the writer ignores the process settings.
    platform::ScopedFormatSettings german(germanFormats());
    // Only the OldMoneyNonUS row writes a decimal comma (T-12,50). The last row shows the #,##0.00
    // pattern turning -1234.5 into T-1,234.50 while German settings are active.
    struct Case {
        std::uint8_t target;
        const char* dateOption;
        const char* numbers;
        double amount;
        const char* date;
        const char* total;
    } cases[] = {
        {Quicken2017, "", "0.00;-0.00", -12.5, "D12/31'2016", "T-12.50"},
        {MYOB, "", "0.00;-0.00", -12.5, "D31/12/2016", "T-12.50"},
        {YNAB, "DD.MM.YYYY", "0.00;-0.00", 3, "D31.12.2016", "T3.00"},
        {YNAB, "\"YYYY-MM-DD\"", "0.00;-0.00", 3, "D2016-12-31", "T3.00"},
        {200, "MM/DD/YY", "0.00;-0.00", 3, "D12/31/16", "T3.00"},
        {OldMoneyNonUS, "", "0.00;-0.00", -12.5, "D31/12/2016", "T-12,50"},
        {Quicken2017, "", "#,##0.00", -1234.5, "D12/31'2016", "T-1,234.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        // The option is set only when a row gives one, and it then stays set. The last two rows
        // therefore run with MM/DD/YY still active, yet they write D31/12/2016 and D12/31'2016, so
        // those targets ignore it. The quoted YYYY-MM-DD row shows that quotes around the option
        // are dropped.
        if (*c.dateOption) TQIFWriter::SetDateFormat(c.dateOption);
        TParsedTransaction* t = transaction(account(1), fromYmd(2016, 12, 31), c.amount, "P");
        const QStringList lines = record(t, c.target, c.numbers);
        EXPECT_EQ(lines.at(0), c.date);
        EXPECT_EQ(lines.at(1), c.total);
    }
    // Writing leaves the process-wide format settings as they were.
    EXPECT_EQ(platform::formatSettings().decimalSeparator, QLatin1Char(','));
}

TEST_F(QifWriterTest, BankRecordLines)
{
    struct Case {
        const char* name;
        std::function<void(TParsedTransaction*)> prepare;
        std::uint8_t target;
        bool alwaysCleared;
        QStringList expected;
    };
    // Every case starts from a -12.50 payment to "Joe's *Shop!" on 8 March 2017, and Cleanup turns
    // the payee into PJoe s -Shop.. The plain case fixes the line order D, N, T, A, C, F, M, P, ^
    // and writes the reimbursed mark as an F line.
    const Case cases[] = {
        {"plain",
         [](TParsedTransaction* t) {
             t->SetCheckNum("101");
             t->SetAddress("1 Main St");
             // The cleared text is copied after the C letter, giving CX.
             t->SetCleared("X");
             t->SetReimbursed("R");
             t->SetMemo("Note");
         },
         Quicken2017,
         false,
         {"D03/08'2017", "N101", "T-12.50", "A1 Main St", "CX", "FR", "MNote", "PJoe s -Shop.",
          "^"}},
        {"always cleared, memo equal to payee",
         [](TParsedTransaction* t) { t->SetMemo("Joe's *Shop!"); },
         YNAB,
         true,
         {"D03/08'2017", "T-12.50", "C*", "PJoe s -Shop.", "^"}},
        {"no cleared line for NetSuite",
         [](TParsedTransaction* t) { t->SetCleared("*"); },
         NetSuite,
         true,
         {"D08/03/2017", "T-12.50", "PJoe s -Shop.", "^"}},
        {"category with tags",
         [](TParsedTransaction* t) {
             // The dot in the category is removed, giving FoodGroceries. Each comma-separated tag
             // is trimmed and appended after a space, giving /Trip /Work. A tag that already
             // starts with a slash is not doubled, so "/A,B" gives L /A /B.
             t->SetRawCategory("Food.Groceries");
             t->SetRawTag(" Trip, Work");
         },
         Quicken2017,
         false,
         {"D03/08'2017", "T-12.50", "LFoodGroceries /Trip /Work", "PJoe s -Shop.", "^"}},
        {"tag only, already slashed",
         [](TParsedTransaction* t) { t->SetRawTag("/A,B"); },
         Quicken2017,
         false,
         {"D03/08'2017", "T-12.50", "L /A /B", "PJoe s -Shop.", "^"}},
        {"transfer to",
         [](TParsedTransaction* t) {
             // A Transfer category with a payee starting "Transfer to " makes the rest of the
             // payee the L line. Here the apostrophe survives in LJoe's Savings, while the P line
             // is still cleaned.
             t->SetRawCategory("Transfer");
             t->SetPayee("Transfer to Joe's Savings");
         },
         Quicken2017,
         false,
         {"D03/08'2017", "T-12.50", "LJoe's Savings", "PTransfer to Joe s Savings", "^"}},
        {"transfer from",
         [](TParsedTransaction* t) {
             // The match ignores case and also accepts "from", but this L line comes out as LJoe s
             // with the apostrophe replaced. A transfer category whose payee has neither prefix
             // writes no L line at all.
             t->SetRawCategory("TRANSFER");
             t->SetPayee("TRANSFER FROM Joe's");
         },
         Quicken2017,
         false,
         {"D03/08'2017", "T-12.50", "LJoe s", "PTRANSFER FROM Joe s", "^"}},
        {"transfer without a counterpart",
         [](TParsedTransaction* t) { t->SetRawCategory("transfer"); },
         Quicken2017,
         false,
         {"D03/08'2017", "T-12.50", "PJoe s -Shop.", "^"}},
        {"reminder",
         [](TParsedTransaction* t) { t->SetInvestmentAction("Reminder"); },
         Quicken2017,
         false,
         {"D03/08'2017", "T-12.50", "NREMINDER", "PJoe s -Shop.", "^"}},
    };
    // The YNAB row forces C* although nothing is cleared, and it drops the M line because the memo
    // equals the raw payee. The NetSuite row writes no C line despite a cleared mark and
    // alwaysCleared, and it puts the day first. A Reminder action becomes an NREMINDER line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TParsedTransaction* t = transaction(account(1), fromYmd(2017, 3, 8), -12.5, "Joe's *Shop!");
        c.prepare(t);
        EXPECT_EQ(record(t, c.target, "0.00;-0.00", c.alwaysCleared), c.expected);
    }
}

TEST_F(QifWriterTest, LimitsAndTransactionIds)
{
    // The payee, memo and category are each 300 characters, and each is cut to 255 by default.
    TParsedTransaction* t =
        transaction(account(1), fromYmd(2017, 3, 8), -1, QString(300, QLatin1Char('p')),
                    QString(300, QLatin1Char('m')));
    t->SetRawCategory(QString(300, QLatin1Char('c')));
    // The plus signs are stripped and the result is stored on the transaction, even while no N
    // line is written.
    t->SetReference("A+B+1");
    QStringList lines = record(t);
    EXPECT_EQ(valueOf(lines, "P").size(), 255);
    EXPECT_EQ(valueOf(lines, "M").size(), 255);
    EXPECT_EQ(valueOf(lines, "L").size(), 255);
    EXPECT_EQ(valueOf(lines, "N"), QString());
    EXPECT_EQ(t->Reference(), "AB1");  // stored back

    // Turning the options on between calls shows that each call reads them. With these set, payee
    // and memo drop to 64 characters, the category drops to 32, and the cleaned reference becomes
    // the N line.
    TQIFWriter::SetLimitMemo(true);
    TQIFWriter::SetLimitCategory(true);
    TQIFWriter::SetPassTransactionID(true);
    lines = record(t);
    EXPECT_EQ(valueOf(lines, "P").size(), 64);
    EXPECT_EQ(valueOf(lines, "M").size(), 64);
    EXPECT_EQ(valueOf(lines, "L").size(), 32);
    EXPECT_EQ(valueOf(lines, "N"), "AB1");
}

TEST_F(QifWriterTest, SplitLinesOnlyForTwoOrMoreNonZeroParts)
{
    TParsedAccount* a = account(1);
    TParsedTransaction* t = transaction(a, fromYmd(2017, 3, 8), -100, "Market");
    auto addPart = [&](const char* category, const char* memo, double amount) {
        auto* part = new TParsedTransaction(a);
        part->SetRawCategory(category);
        part->SetMemo(memo);
        part->SetSplitAmount(amount);
        t->AddSplitTransaction(part);
    };
    // One non-zero part plus a zero part writes no E, S or $ lines, so the record stays plain.
    addPart("Food", "Bread*", -100);
    addPart("Misc", "", 0);
    EXPECT_TRUE(record(t).filter(QRegularExpression("^[ES$]")).isEmpty());
    // The third part makes two non-zero parts, and then every part gets S and $ lines, the zero
    // part included. E lines appear only for non-empty memos. Bread* is cleaned to Bread-, and the
    // 50-character category is cut to 40.
    addPart(QString(50, QLatin1Char('f')).toLatin1().constData(), "x", -40);
    EXPECT_EQ(record(t).filter(QRegularExpression("^[ES$]")),
              QStringList({"EBread-", "SFood", "$-100.00", "SMisc", "$0.00", "Ex",
                           "S" + QString(40, QLatin1Char('f')), "$-40.00"}));
}

TEST_F(QifWriterTest, InvestmentRecords)
{
    struct Case {
        const char* action;
        const char* memo;
        double quantity;
        QStringList expected;
    };
    const Case cases[] = {
        {"BuyX",
         "",
         3,
         {"D03/08'2017", "T-30.00", "YAcme", "NBUYX", "I10.0000", "Q3.0000", "O1.5000", "PFund",
          "^"}},
        {"Buy",
         "",
         3,
         {"D03/08'2017", "T30.00", "YAcme", "NBUY", "I10.0000", "Q3.0000", "O1.5000", "PFund",
          "^"}},
        {"buy",
         "change in market value",
         3,
         {"D03/08'2017", "T30.00", "YAcme", "NReinvDiv", "I10.0000", "Q3.0000", "O1.5000",
          "Mchange in market value", "PFund", "^"}},
        {"Interest Income",
         "",
         3,
         {"D03/08'2017", "T-30.00", "YAcme", "NINTINC", "I10.0000", "Q3.0000", "O1.5000", "PFund",
          "^"}},
        {"Div",
         "",
         0,
         {"D03/08'2017", "N7", "T-30.00", "YAcme", "NDIV", "I10.0000", "Q0.0000", "O1.5000",
          "PFund", "^"}},
    };
    // Each row is a -30 trade at price 10 with commission 1.5, quantity 3 (0 for Div) and check
    // number 7. BuyX keeps the sign (T-30.00), while Buy and buy write T30.00. Buy with the memo
    // "change in market value" becomes NReinvDiv, and Interest Income maps to INTINC. N7 appears
    // only in the Div row, whose quantity is zero.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        TParsedTransaction* t = transaction(account(4), fromYmd(2017, 3, 8), -30, "Fund", c.memo);
        t->SetCheckNum("7");
        // The spaces around the security name are trimmed, giving YAcme.
        t->SetSecurityName(" Acme ");
        t->SetInvestmentAction(c.action);
        t->SetQuantity(c.quantity);
        t->SetPrice(10);
        t->SetCommission(1.5);
        EXPECT_EQ(record(t, Quicken2017, "0.00;-0.00"), c.expected);
    }
}

TEST_F(QifWriterTest, AccountHeadersAndList)
{
    struct Case {
        std::uint8_t target;
        const char* rawType;
        QStringList expected;
    } cases[] = {
        {Quicken2017, "Checking", {"!ACCOUNT", "NMain", "TBank", "^", "!Type:Bank"}},
        {Quicken2015, "Checking", {"!Type:Bank"}},
        {Quicken2015, "Investment", {"!ACCOUNT", "NMain", "TInvst", "^", "!Type:Invst"}},
        {11, "VISA", {"!ACCOUNT", "NMain", "TCCard", "^", "!Type:CCard"}},
        {YNAB, "Cash", {"!Type:Cash"}},
        {99, "Investment", {"!Type:Invst"}},
    };
    // Quicken2017 writes a full !ACCOUNT block (name, type, ^) before the !Type line. Quicken2015
    // writes one for the investment account but not for checking. YNAB and target 99 give only the
    // !Type line. The "old" line passed in never appears in the result.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        TParsedAccount* a = account(0);
        a->SetAccountName("Main");
        a->SetAccountRawType(c.rawType);
        QStringList lines{"old"};
        // Bank and Default are the fallback type and name. The account's own name and raw type are
        // used when present.
        EXPECT_EQ(TQIFWriter::QIFAccountInfo(a, lines, "Bank", "Default", c.target), c.expected);
    }

    // The named account is listed under its target name and target raw type. The bare account,
    // which has neither, is listed under Default with type Bank.
    TParsedAccount* named = account(0);
    named->SetAccountName("Own");
    named->SetTargetAccountName("Target");
    named->SetAccountRawType("Bank");
    named->SetTargetAccountRawType("Oth L");  // a QIF type of its own, not "Bank"
    TParsedAccount* bare = account(0);
    QStringList lines{"!Type:Bank"};
    // The list block goes in front of the lines already present: OPTION, the entries, CLEAR, then
    // OPTION again. The original !Type:Bank follows them.
    TQIFWriter::QIFAccountListInfo({named, bare}, lines, "Savings", "Default");
    EXPECT_EQ(lines,
              QStringList({"!OPTION:AUTOSWITCH", "NTarget", "TOth L", "^", "NDefault", "TBank", "^",
                           "!CLEAR:AUTOSWITCH", "!OPTION:AUTOSWITCH", "!Type:Bank"}));
}

TEST_F(QifWriterTest, SmallHelpers)
{
    struct {
        const char* raw;
        const char* fallback;
        const char* type;
    } types[] = {{"Checking", "", "Bank"}, {"", "Credit Card", "CCard"}, {"CASH", "", "Cash"},
                 {"InvSt", "", "Invst"},   {"MONEYMRKT", "", "Bank"},    {"", "", "Bank"},
                 {"Oth A", "", "Oth A"},   {"", "OTH L", "Oth L"},       {"Oth L", "Cash", "Oth L"},
                 {"Other", "", "Bank"}};
    // The raw type wins over the fallback, matching ignores case, and an empty raw type uses the
    // fallback. Unmatched text, or both values empty, gives Bank.
    for (const auto& c : types) EXPECT_EQ(TQIFWriter::QIFAccountType(c.raw, c.fallback), c.type);

    struct {
        const char* raw;
        const char* action;
    } actions[] = {{" buyStock", "BUY"},
                   {"BUYX", "BUYX"},
                   {"sell", "SELL"},
                   {"SellX", "SELLX"},
                   {"div", "DIV"}};
    // Actions are trimmed and upper-cased, a buy prefix reduces to BUY, and a trailing X is kept.
    for (const auto& c : actions) EXPECT_EQ(TQIFWriter::GetInvestmentAction(c.raw), c.action);

    EXPECT_EQ(TQIFWriter::Cleanup("a*b!c'd"), "a-b.c d");
    QStringList targets{"x"};
    // Afterwards the list holds twelve target names, and the entry at 9 lines up with
    // OldMoneyNonUS.
    BuildQIFTargetList(&targets);
    EXPECT_EQ(targets.size(), 12);
    EXPECT_EQ(targets.at(9), "old MS Money non US");
    EXPECT_EQ(targets.at(11), "Quicken French before 2015-16");
}

}  // namespace
}  // namespace ledgrove::test
