/*
 * Checks TMatchHelper phrase matching against payee-like text, MatchList's choice and exclusion of
 * list entries, number and date format checks, and RemapTransactionFields. Phrases are passed as
 * one string of quoted, comma-separated items, and cases without their own list use kBankPhrases.
 * The Match table pins how case, punctuation, spaces, underscores, empty phrases and non-ASCII
 * letters are compared, and how the exact and start flags narrow a match.
 */
#include "statements/text/match_helper.h"

#include "statements/model/parsed_transaction.h"
#include "statements/model/statement_fixture.h"

namespace ledgrove {
namespace {

// Shared phrase list for cases whose phrases field is nullptr.
const QString kBankPhrases = QStringLiteral(
    "\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\","
    "\"DEBIT PIN PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\","
    "\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"");

class MatchHelperTest : public test::StatementTest {};

TEST_F(MatchHelperTest, Match)
{
    // exact makes the phrase cover the whole text and start makes it begin the text. extra is
    // passed as the last argument, and a text equal to it matches even when no phrase does.
    struct Case {
        const char16_t* text;
        const char16_t* phrases;
        bool exact;
        bool start;
        const char16_t* extra;
        bool matches;
    } cases[] = {
        {u"Debit Purchase - VISA", nullptr, true, true, u"", false},
        {u"Debit Purchase - VISA", nullptr, false, true, u"", true},
        {u"(Mobile) Purchase: Sign Based.", nullptr, true, true, u"", true},
        {u"Bill Payment", nullptr, true, true, u"", true},
        {u"Bill.Payment", nullptr, true, true, u"", true},
        {u"bill payment: 123", nullptr, false, true, u"", true},
        {u"bill payment: 123", nullptr, true, true, u"", false},
        {u"Bill-Payment", nullptr, false, false, u"", false},
        {u"my bill payment", nullptr, false, true, u"", false},
        {u"my bill payment", nullptr, false, false, u"", true},
        {u"my starbucks coffee", u"\"SHELL\",\"STARBUCKS\"", false, false, u"", true},
        {u"\u20AC pos purchase", nullptr, true, true, u"", true},
        {u"Payment s", u"\"PAYMENT_S\"", true, true, u"", true},
        {u"pay*ment. s", u"\"PAYMENT_S\"", true, true, u"", true},
        {u"payment  s", u"\"PAYMENTS\"", true, true, u"", true},
        {u"Payments", u"\"PAYMENT_S\"", false, false, u"", false},
        {u"caf\u00e9 central", u"\"CAF\u00c9\"", false, true, u"", true},
        {u"acme", u"\"X\"", true, true, u"acme", true},
        {u"acme", u"\"X\"", true, true, u"", false},
        {u"", u"\"X\"", false, false, u"", false},
        // Empty phrases, phrases longer than the text, case and non-ASCII starts.
        {u"", u"\"\",\"X\"", true, true, u"", true},
        {u". ( ) ", u"\"\"", true, false, u"", true},
        {u"abc", u"\"\"", false, true, u"", false},
        {u"Bill Pay", nullptr, false, true, u"", false},
        {u"Bill Pay", nullptr, true, true, u"", false},
        {u"pos purchaseX", nullptr, true, true, u"", false},
        {u"pOs PuRcHaSe", nullptr, true, false, u"", true},
        {u"\u00e9t\u00e9 sale", u"\"\u00c9T\u00c9\",\"E\"", false, true, u"", true},
        {u"\u00e9t\u00e9", u"\"E\"", false, true, u"", false},
        {u"payment sale", u"\"PAYMENTS\"", false, true, u"", false},
        {u"payment sale", u"\"PAYMENT_S\"", false, true, u"", true},
        // The first kept character decides at once when no phrase begins with it.
        {u" *(bill payment", nullptr, false, true, u"", true},
        {u"zebra bill payment", nullptr, false, true, u"", false},
        {u"zebra", u"\"\",\"X\"", true, true, u"", false},
        {u"xylophone", u"\"\",\"X\"", false, true, u"", true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // nullptr selects the bank phrases, while an empty literal is a real, empty list.
        const QString phrases = c.phrases ? QString::fromUtf16(c.phrases) : kBankPhrases;
        EXPECT_EQ(TMatchHelper::Match(text, phrases, c.exact, c.start, QString::fromUtf16(c.extra)),
                  c.matches);
    }
}

TEST_F(MatchHelperTest, MatchListPicksByPhraseThenEntryAndExcludes)
{
    const QStringList list{QStringLiteral("Alpha Beta"), QStringLiteral("gamma"),
                           QStringLiteral("BETA")};
    const QString phrases = QStringLiteral("\"BETA\",\"GAMMA\"");
    // The first phrase decides: BETA matches entry 2 exactly before GAMMA is tried.
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, true, false, {}, nullptr, false), 2);
    // With exact off, BETA also occurs inside "Alpha Beta", so the first entry wins.
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, false, false, {}, nullptr, false), 0);
    EXPECT_EQ(
        TMatchHelper::MatchList(list, QStringLiteral("\"ZETA\""), false, false, {}, nullptr, false),
        -1);

    QStringList exclude;
    // The last argument true is a dry run that returns the match but leaves the exclusion list
    // alone.
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, false, false, {}, &exclude, true), 0);
    EXPECT_TRUE(exclude.isEmpty());  // dry run adds nothing
    // Each real run adds the matched entry in upper case, and later runs skip it. The runs give 0,
    // then 2, then 1 through GAMMA, and -1 once all three are excluded.
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, false, false, {}, &exclude, false), 0);
    EXPECT_EQ(exclude, QStringList{QStringLiteral("ALPHA BETA")});
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, false, false, {}, &exclude, false), 2);
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, false, false, {}, &exclude, false), 1);
    EXPECT_EQ(TMatchHelper::MatchList(list, phrases, false, false, {}, &exclude, false), -1);
}

TEST_F(MatchHelperTest, FormatChecks)
{
    struct Case {
        const char* pattern;
        bool number;
        bool date;
    } cases[] = {
        {"0.00;-0.00", true, true}, {"#.0000;-#.0000", true, true}, {"0.0.0", false, true},
        {"0;0;0;0", false, true},   {"yyyy-mm-dd", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(IsValidNumberFormat(QString::fromLatin1(c.pattern)), c.number);
        EXPECT_EQ(IsValidDateFormat(QString::fromLatin1(c.pattern)), c.date);
    }
}

TEST_F(MatchHelperTest, RemapTransactionFields)
{
    struct Case {
        std::uint8_t payee, memo, check, category;
        const char* result;  // payee|memo|check|category
        bool touched;
    } cases[] = {
        {2, 3, 0, 0, "M|P|C|K", true},    {5, 0, 0, 0, "|M|C|K", true},
        {0, 0, 0, 0, "P|M|C|K", false},   {1, 4, 3, 2, "C|K|P|M", true},
        {9, 200, 6, 0, "P|M|C|K", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        TParsedTransaction t;
        t.SetPayee(QStringLiteral("P"));
        t.SetMemo(QStringLiteral("M"));
        t.SetCheckNum(QStringLiteral("C"));
        t.SetRawCategory(QStringLiteral("K"));
        // Clears the touched flag after the setters, so the check below sees only what the remap
        // did.
        t.SetNotTouched();
        RemapTransactionFields(t, c.payee, c.memo, c.check, c.category);
        EXPECT_EQ(QStringList({t.Payee(), t.Memo(), t.CheckNum(), t.RawCategory()})
                      .join(QLatin1Char('|')),
                  QString::fromLatin1(c.result));
        // The category without any split part must follow the remapped category.
        EXPECT_EQ(t.RawJustCategory(), t.RawCategory());
        EXPECT_EQ(t.isTouched(), c.touched);
    }
}

}  // namespace
}  // namespace ledgrove
