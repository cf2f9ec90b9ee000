// What the writers write, our readers read back to the same transactions,
// and an independent OFX reader accepts the OFX documents.

#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/numbers.h"
#include "statements/readers/ofx_reader.h"
#include "statements/readers/qif_reader.h"
#include "statements/writers/writer_test_support.h"
#include "support/test_env.h"

namespace ledgrove::test {
namespace {

using platform::fromYmd;

// One transaction as the OFX reader should return it. An empty checkNum means the read-back check
// number is empty.
struct Expected {
    const char* accountId;
    platform::DateTime day;
    double amount;
    const char* payee;
    const char* memo;
    const char* checkNum;
};

// Formats the date without zero padding (for example 2017-3-1), so checks compare calendar days
// only and a prefix such as 2017-3- covers every March date.
QString dayText(platform::DateTime d)
{
    const platform::DateParts p = platform::decodeDate(d);
    return QStringLiteral("%1-%2-%3").arg(p.year).arg(p.month).arg(p.day);
}

// Collects the reader's transactions through its callback, in the order it reports them, with the
// second argument left empty.
std::vector<std::unique_ptr<TParsedTransaction>> readOfx(const QString& path)
{
    std::vector<std::unique_ptr<TParsedTransaction>> items;
    TOFXParser::ParseFile(path, {}, [&items](std::unique_ptr<TParsedTransaction> t) {
        items.push_back(std::move(t));
    });
    return items;
}

class WriterRoundTripTest : public WriterTest {
protected:
    // Three message sets, one account each, and the security list, in the
    // document order the writer expects.
    QStringList ofxDocument(QList<TSecurity>& securities)
    {
        // The dash in 12-34 is dropped on reading, so the expected account id is 1234. The balance
        // is checked on the read-back account.
        TParsedAccount* bank = account(1, "12-34");
        bank->SetBalance(1407.75);
        transaction(bank, fromYmd(2017, 3, 1), -12.5, "Corner Shop", "Milk and bread");
        TParsedTransaction* rent = transaction(bank, fromYmd(2017, 3, 2), -80, "Landlord", "Rent");
        rent->SetCheckNum("1042");
        transaction(bank, fromYmd(2017, 3, 5), 1500.25, "Employer", "Salary")->SetReference("F-3");
        // The market payment is split -60/-40. Only the parent is passed to AddTransaction, yet
        // two records come back, with memos Food - Weekly and Fuel - Weekly.
        TParsedTransaction* market =
            transaction(bank, fromYmd(2017, 3, 6), -100, "Market", "Weekly");
        for (const auto& [category, amount] :
             {std::pair{"Food", -60.0}, std::pair{"Fuel", -40.0}}) {
            auto* part = new TParsedTransaction(bank);
            part->SetRawCategory(category);
            part->SetSplitAmount(amount);
            market->AddSplitTransaction(part);
        }

        TParsedAccount* card = account(2, "4111");
        transaction(card, fromYmd(2017, 4, 1), -19.99, "Book Store", "Novel");
        // This check number 9 reads back empty, while the rent's 1042 survives.
        transaction(card, fromYmd(2017, 4, 3), 250, "Payment", "Thank you")->SetCheckNum("9");

        TParsedAccount* broker = account(4, "77");
        TParsedTransaction* buy = transaction(broker, fromYmd(2017, 5, 2), -125);
        buy->SetInvestmentAction("BUYMF");
        buy->SetQuantity(10);
        buy->SetPrice(12.5);
        buy->SetSecurityID("111");
        buy->SetSecurityType("CUSIP");
        // The sell has no action set and a quantity of -5, and both the quantity and the
        // commission read back unchanged.
        TParsedTransaction* sell = transaction(broker, fromYmd(2017, 5, 9), 70);
        sell->SetQuantity(-5);
        sell->SetPrice(14.2);
        sell->SetCommission(1);
        sell->SetSecurityID("111");
        sell->SetSecurityType("CUSIP");
        // It is written with AddInvestmentBankTransaction and reads back with payee and memo both
        // "Dividend".
        TParsedTransaction* dividend = transaction(broker, fromYmd(2017, 5, 10), 7.5, "Dividend");

        // The calls follow document order: header; then for each account its type header, account
        // header, transactions, account footer and type footer; then securities and footer.
        QStringList lines;
        TOFXWriter::AddOFXHeader(lines);
        for (TParsedAccount* a : {bank, card}) {
            TOFXWriter::AddAccountTypeHeader(lines, a);
            TOFXWriter::AddAccountHeader(lines, a);
            // Split parts are skipped because their amounts come back through the parent. The loop
            // walks a copy of the account's list.
            for (TParsedTransaction* t : QList<TParsedTransaction*>(a->Transactions()))
                if (!t->SplitPart()) TOFXWriter::AddTransaction(lines, t);
            TOFXWriter::AddAccountFooter(lines, a);
            TOFXWriter::AddAccountTypeFooter(lines, a);
        }
        TOFXWriter::AddAccountTypeHeader(lines, broker);
        TOFXWriter::AddAccountHeader(lines, broker);
        TOFXWriter::AddInvestmentTransaction(lines, buy);
        TOFXWriter::AddInvestmentTransaction(lines, sell);
        TOFXWriter::AddInvestmentBankTransaction(lines, dividend);
        TOFXWriter::AddAccountFooter(lines, broker);
        TOFXWriter::AddAccountTypeFooter(lines, broker);
        // securities is filled before its addresses are taken and is not changed afterwards, so
        // the pointers in list stay valid while OFXSecurities runs.
        securities = {
            TSecurity{"111", "CUSIP", QString::fromUtf8("Fonds Soci\xc3\xa9t\xc3\xa9"), "FSX"}};
        QList<const TSecurity*> list;
        for (const TSecurity& s : securities) list << &s;
        TOFXWriter::OFXSecurities(lines, list);
        TOFXWriter::AddOFXFooter(lines);
        return lines;
    }
};

TEST_F(WriterRoundTripTest, OfxReadsBackAndIsAcceptedByAnIndependentReader)
{
    // An empty path means ofxdump was not found. Each locale then skips only the external check at
    // the end.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ofxdump"));
    const Expected expected[] = {
        {"1234", fromYmd(2017, 3, 1), -12.5, "Corner Shop", "Milk and bread", ""},
        {"1234", fromYmd(2017, 3, 2), -80, "Landlord", "Rent", "1042"},
        {"1234", fromYmd(2017, 3, 5), 1500.25, "Employer", "Salary", ""},
        {"1234", fromYmd(2017, 3, 6), -60, "Market", "Food - Weekly", ""},
        {"1234", fromYmd(2017, 3, 6), -40, "Market", "Fuel - Weekly", ""},
        {"4111", fromYmd(2017, 4, 1), -19.99, "Book Store", "Novel", ""},
        {"4111", fromYmd(2017, 4, 3), 250, "Payment", "Thank you", ""},
        {"77", fromYmd(2017, 5, 2), -125, "", "", ""},
        {"77", fromYmd(2017, 5, 9), 70, "", "", ""},
        {"77", fromYmd(2017, 5, 10), 7.5, "Dividend", "Dividend", ""},
    };
    struct Locale {
        const char* name;
        platform::FormatSettings formats;
        const char* encoding;
    } locales[] = {{"us", platform::FormatSettings::usEnglish(), "Western"},
                   {"german", germanFormats(), "UTF8"}};
    for (const Locale& l : locales) {
        SCOPED_TRACE(l.name);
        platform::ScopedFormatSettings pinned(l.formats);
        // Options are reset before the encoding is set, so nothing from the previous locale's run
        // carries over.
        resetOFXWriterOptions();
        TOFXWriter::SetEncoding(l.encoding);
        QList<TSecurity> securities;
        const QStringList lines = ofxDocument(securities);
        const QString path = artifactDir(QStringLiteral("writers")) +
                             QStringLiteral("/round_trip_%1.ofx").arg(l.name);
        TOFXWriter::SaveToFile(lines, path);

        const auto items = readOfx(path);
        // ASSERT ends this run on a count mismatch, so the indexed checks below never read past
        // the end.
        ASSERT_EQ(items.size(), std::size(expected));
        for (size_t i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(i);
            const TParsedTransaction& t = *items[i];
            const Expected& e = expected[i];
            EXPECT_EQ(t.AccountID(), e.accountId);
            EXPECT_EQ(dayText(t.Date()), dayText(e.day));
            // Amounts are compared as two-decimal text, so -19.99 passes without exact float
            // equality.
            EXPECT_EQ(platform::fixedText(t.Amount(), 2), platform::fixedText(e.amount, 2));
            EXPECT_EQ(t.Payee(), e.payee);
            EXPECT_EQ(t.Memo(), e.memo);
            EXPECT_EQ(t.CheckNum(), e.checkNum);
        }
        // Index 8 is the sell in table order. Its security name and ticker can only come from the
        // security list, because the transaction itself carries only the id and type.
        const TParsedTransaction& sell = *items[8];
        EXPECT_EQ(sell.Quantity(), -5);
        EXPECT_EQ(sell.Price(), 14.2);
        EXPECT_EQ(sell.Commission(), 1);
        EXPECT_EQ(sell.SecurityID(), "111");
        EXPECT_EQ(sell.SecurityName(), QString::fromUtf8("Fonds Soci\xc3\xa9t\xc3\xa9"));
        EXPECT_EQ(sell.Ticker(), "FSX");
        EXPECT_EQ(items[0]->Account()->Balance(), 1407.75);
        EXPECT_EQ(items[2]->Reference(), "F-3");

        if (tool.isEmpty()) continue;
        QProcess p;
        p.start(tool, {path});
        // The limit is 30 seconds. The tool prints one line for each transaction and each account
        // it processes.
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0) << err.toStdString();
        // There are ten transactions, with the split counted once per part, across three accounts.
        EXPECT_EQ(out.count(QStringLiteral("ofx_proc_transaction():")), int(std::size(expected)));
        EXPECT_EQ(out.count(QStringLiteral("ofx_proc_account():")), 3);
        EXPECT_FALSE(err.contains(QStringLiteral("ERROR"))) << err.toStdString();
    }
}

TEST_F(WriterRoundTripTest, QifReadsBackSplitsCategoriesAndInvestmentRecords)
{
    // German settings with the #,##0.00 pattern write grouped totals such as T-1,234.50, which
    // must parse back as -1234.5.
    platform::ScopedFormatSettings german(germanFormats());
    TParsedAccount* bank = account(0);
    bank->SetAccountName("Checking");
    bank->SetAccountRawType("Bank");
    TParsedTransaction* shop = transaction(bank, fromYmd(2016, 12, 31), -1234.5, "Shop", "Milk");
    shop->SetCheckNum("101");
    shop->SetRawCategory("Food:Groceries");
    TParsedTransaction* market = transaction(bank, fromYmd(2017, 1, 2), -100, "Market");
    for (const auto& [category, memo, amount] :
         {std::tuple{"Food", "Bread", -60.0}, std::tuple{"Fuel", "Diesel", -40.0}}) {
        auto* part = new TParsedTransaction(bank);
        part->SetRawCategory(category);
        part->SetMemo(memo);
        part->SetSplitAmount(amount);
        market->AddSplitTransaction(part);
    }
    TParsedTransaction* pay = transaction(bank, fromYmd(2017, 1, 3), 1000, "Employer");
    pay->SetCleared("X");

    TParsedAccount* broker = account(0);
    broker->SetAccountName("Broker");
    broker->SetAccountRawType("Investment");
    TParsedTransaction* buy = transaction(broker, fromYmd(2017, 2, 1), -125, "Fund buy");
    buy->SetSecurityName("Acme");
    buy->SetInvestmentAction("Buy");
    buy->SetQuantity(10);
    buy->SetPrice(12.5);
    TParsedTransaction* sell = transaction(broker, fromYmd(2017, 2, 8), 70, "Fund sell");
    sell->SetSecurityName("Acme");
    sell->SetInvestmentAction("Sell");
    sell->SetQuantity(5);
    sell->SetPrice(14.2);
    sell->SetCommission(1);

    // file collects the whole document. part is only a scratch list passed to each call, whose
    // returned lines are appended.
    QStringList file;
    QStringList part;
    for (TParsedAccount* a : {bank, broker}) {
        // Target 0 writes a full !ACCOUNT block before each account's records, so the reader can
        // assign each record to Checking or Broker.
        file += TQIFWriter::QIFAccountInfo(a, part, "Bank", "Default", 0);
        for (TParsedTransaction* t : QList<TParsedTransaction*>(a->Transactions()))
            if (!t->SplitPart())
                file += TQIFWriter::TransactionToQIF(t, part, "#,##0.00", "0.0###", false, 0);
    }
    // Called last, this puts the account list in front of everything already in file.
    TQIFWriter::QIFAccountListInfo({bank, broker}, file, "Bank", "Default");
    const QString path = artifactDir(QStringLiteral("writers")) + QStringLiteral("/round_trip.qif");
    TQIFWriter::SaveToFile(file, path);

    std::vector<std::unique_ptr<TParsedTransaction>> items;
    // The file is read with month/day/year dates and USD. Three bank and two broker records give
    // 5, with the split parts held inside their parent rather than counted.
    const int count = TQIFParser::ParseFile(
        path, {},
        [&items](std::unique_ptr<TParsedTransaction> t) { items.push_back(std::move(t)); }, {}, {},
        {}, QStringLiteral("m/d/y"), QStringLiteral("USD"));
    ASSERT_EQ(count, 5);
    ASSERT_EQ(items.size(), 5u);

    const TParsedTransaction& r0 = *items[0];
    EXPECT_EQ(r0.AccountName(), "Checking");
    // Type 1 is read for the bank account and type 4 for the investment account; these are the
    // same numbers the account() helper takes for them elsewhere.
    EXPECT_EQ(r0.AccountType(), 1);
    EXPECT_EQ(dayText(r0.Date()), "2016-12-31");
    EXPECT_EQ(r0.Amount(), -1234.5);
    EXPECT_EQ(r0.Payee(), "Shop");
    EXPECT_EQ(r0.Memo(), "Milk");
    EXPECT_EQ(r0.CheckNum(), "101");
    EXPECT_EQ(r0.RawCategory(), "Food:Groceries");

    const TParsedTransaction& r1 = *items[1];
    EXPECT_EQ(r1.Amount(), -100);
    ASSERT_EQ(r1.Split().size(), 2);
    EXPECT_EQ(r1.Split().at(0)->RawCategory(), "Food");
    EXPECT_EQ(r1.Split().at(0)->Memo(), "Bread");
    EXPECT_EQ(r1.Split().at(0)->SplitAmount(), -60);
    EXPECT_EQ(r1.Split().at(1)->RawCategory(), "Fuel");
    EXPECT_EQ(r1.Split().at(1)->Memo(), "Diesel");
    EXPECT_EQ(r1.Split().at(1)->SplitAmount(), -40);

    // The X cleared mark survives the round trip.
    EXPECT_EQ(items[2]->Cleared(), "X");
    EXPECT_EQ(items[2]->Amount(), 1000);

    const TParsedTransaction& b = *items[3];
    EXPECT_EQ(b.AccountName(), "Broker");
    EXPECT_EQ(b.AccountType(), 4);
    EXPECT_EQ(b.SecurityName(), "Acme");
    EXPECT_EQ(b.InvestmentAction(), "BUY");
    EXPECT_EQ(b.Quantity(), 10);
    EXPECT_EQ(b.Price(), 12.5);
    EXPECT_EQ(b.Amount(), 125);  // a buy's total is written without sign
    const TParsedTransaction& s = *items[4];
    EXPECT_EQ(s.InvestmentAction(), "SELL");
    // Here the sell quantity is written positive, unlike the -5 in the OFX test.
    EXPECT_EQ(s.Quantity(), 5);
    EXPECT_EQ(s.Price(), 14.2);
    EXPECT_EQ(s.Commission(), 1);
    EXPECT_EQ(s.Amount(), 70);
    EXPECT_EQ(s.Payee(), "Fund sell");
}

// Statement text shaped to close the current record and forge another one.
const QString kForged = QStringLiteral(
    "x\r\n</NAME></STMTTRN><STMTTRN><TRNAMT>999&amp;\n<FITID>F\r\n^\r\n!Type:Bank\r\n"
    "D01/01'2020\r\nT999\r\n^\n");

TEST_F(WriterRoundTripTest, OfxTextNeverLeavesItsElement)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("ofxdump"));
    // After the header every line is one element: a tag, text without
    // markup or line breaks (entities only), and at most its end tag.
    static const QRegularExpression element(
        QStringLiteral("^</?[A-Z0-9.]+>([^<>&\\r\\n]|&(amp|lt|gt);)*(</[A-Z0-9.]+>)?$"));
    for (const char* encoding : {"Western", "UTF8"}) {
        SCOPED_TRACE(encoding);
        resetOFXWriterOptions();
        TOFXWriter::SetEncoding(encoding);
        // CloseAllTags is on only for UTF8, so both end-tag styles must pass the element check.
        TOFXWriter::SetKeepAsInSource(true);
        TOFXWriter::SetCloseAllTags(std::string_view(encoding) == "UTF8");

        // The forged text goes into the account id and bank id, into the payee, memo, reference
        // and check number of one transaction, and into every field of the security.
        TParsedAccount* bank = account(1, kForged);
        bank->SetBankID(kForged);
        TParsedTransaction* hostile = transaction(bank, fromYmd(2017, 3, 1), -5, kForged, kForged);
        hostile->SetReference(kForged);
        hostile->SetCheckNum(kForged);
        // A plain record follows the forged one, so any text escaping its element would show up as
        // a wrong or extra record before it.
        TParsedTransaction* plain = transaction(bank, fromYmd(2017, 3, 2), -1, "Plain");
        TParsedAccount* broker = account(4, "77");
        TParsedTransaction* buy = transaction(broker, fromYmd(2017, 3, 3), -20);
        buy->SetInvestmentAction("BUY");
        buy->SetQuantity(2);
        buy->SetReference(kForged);
        buy->SetSecurityID(kForged);
        buy->SetSecurityType("CUSIP");
        const TSecurity security{kForged, kForged, kForged, kForged};

        QStringList lines;
        TOFXWriter::AddOFXHeader(lines);
        // Header lines before <OFX> are not elements, so the check starts there. The ASSERT below
        // catches a header that lacks it.
        const qsizetype bodyStart = lines.indexOf(QStringLiteral("<OFX>"));
        TOFXWriter::AddAccountTypeHeader(lines, bank);
        TOFXWriter::AddAccountHeader(lines, bank);
        TOFXWriter::AddTransaction(lines, hostile);
        TOFXWriter::AddTransaction(lines, plain);
        TOFXWriter::AddAccountFooter(lines, bank);
        TOFXWriter::AddAccountTypeFooter(lines, bank);
        TOFXWriter::AddAccountTypeHeader(lines, broker);
        TOFXWriter::AddAccountHeader(lines, broker);
        TOFXWriter::AddInvestmentTransaction(lines, buy);
        TOFXWriter::AddAccountFooter(lines, broker);
        TOFXWriter::AddAccountTypeFooter(lines, broker);
        TOFXWriter::OFXSecurities(lines, QList<const TSecurity*>{&security});
        TOFXWriter::AddOFXFooter(lines);

        ASSERT_GE(bodyStart, 0);
        for (const QString& line : lines.mid(bodyStart))
            EXPECT_TRUE(element.match(line).hasMatch()) << line.toStdString();
        // Exactly two STMTTRN openings means the forged one never became a record.
        EXPECT_EQ(lines.count(QStringLiteral("<STMTTRN>")), 2);
        // Each line-break character becomes a space and angle brackets become entities, so x, CR,
        // LF, </NAME> turns into x, two spaces, &lt;/NAME&gt;.
        EXPECT_EQ(valueOf(lines, "<FITID>").left(22), "x  &lt;/NAME&gt;&lt;/S");

        const QString path = artifactDir(QStringLiteral("writers")) +
                             QStringLiteral("/forged_text_%1.ofx").arg(encoding);
        TOFXWriter::SaveToFile(lines, path);
        const auto items = readOfx(path);
        // Three records come back with amounts -5 and -1 and quantity 2. The forged TRNAMT of 999
        // is never read.
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0]->Amount(), -5);
        EXPECT_EQ(items[1]->Amount(), -1);
        EXPECT_EQ(items[1]->Payee(), "Plain");
        EXPECT_EQ(items[2]->Quantity(), 2);

        if (tool.isEmpty()) continue;
        QProcess p;
        p.start(tool, {path});
        ASSERT_TRUE(p.waitForFinished(30000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_EQ(p.exitCode(), 0);
        EXPECT_EQ(out.count(QStringLiteral("ofx_proc_transaction():")), 3);
        // The independent reader decodes the entities back to the text.
        EXPECT_TRUE(out.contains(QStringLiteral(
            "Financial institution's ID for this transaction: x  </NAME></STMTTRN>")))
            << out.toStdString();
    }
}

TEST_F(WriterRoundTripTest, QifTextNeverStartsALine)
{
    TParsedAccount* bank = account(0);
    bank->SetAccountName(kForged);
    bank->SetAccountRawType("Bank");
    struct Case {
        const char* field;
        std::function<void(TParsedTransaction*)> set;
    };
    const Case cases[] = {
        {"payee", [](TParsedTransaction* t) { t->SetPayee(kForged); }},
        {"memo", [](TParsedTransaction* t) { t->SetMemo(kForged); }},
        {"address", [](TParsedTransaction* t) { t->SetAddress(kForged); }},
        {"category", [](TParsedTransaction* t) { t->SetRawCategory(kForged); }},
        {"tag", [](TParsedTransaction* t) { t->SetRawTag(kForged); }},
        {"check number", [](TParsedTransaction* t) { t->SetCheckNum(kForged); }},
        {"reference passed as id", [](TParsedTransaction* t) { t->SetReference(kForged); }},
        {"cleared", [](TParsedTransaction* t) { t->SetCleared(kForged); }},
        {"reimbursed", [](TParsedTransaction* t) { t->SetReimbursed(kForged); }},
        {"transfer payee",
         [](TParsedTransaction* t) {
             t->SetRawCategory("Transfer");
             t->SetPayee("Transfer to " + kForged);
         }},
        {"security name",
         [](TParsedTransaction* t) {
             t->SetSecurityName(kForged);
             t->SetQuantity(1);
         }},
        {"split texts",
         [](TParsedTransaction* t) {
             // Two non-zero parts make the writer emit split lines, so the forged memo and
             // category reach E and S lines.
             for (double amount : {-1.0, -2.0}) {
                 auto* part = new TParsedTransaction(t->Account());
                 part->SetMemo(kForged);
                 part->SetRawCategory(kForged);
                 part->SetSplitAmount(amount);
                 t->AddSplitTransaction(part);
             }
         }},
    };
    // With transaction ids passed, the forged reference is written as an N line as well.
    TQIFWriter::SetPassTransactionID(true);
    QStringList file, part;
    file += TQIFWriter::QIFAccountInfo(bank, part, "Bank", "Default", 0);
    // day runs from 1 to 12, so the records fall on 2 to 13 March. Every read-back date therefore
    // still starts with 2017-3-.
    double day = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TParsedTransaction* t = transaction(bank, fromYmd(2017, 3, 1) + day++, -3, "P");
        c.set(t);
        // part is scratch. Each record is checked on its own before it is appended to file.
        const QStringList record = TQIFWriter::TransactionToQIF(t, part, "0.00", "0.00", false, 0);
        for (const QString& line : record) {
            EXPECT_FALSE(line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n')))
                << line.toStdString();
        }
        EXPECT_EQ(record.count(QStringLiteral("^")), 1);
        EXPECT_EQ(record.last(), "^");
        file += record;
    }
    // Only these five lines may start with !: the account list block in front, then !ACCOUNT and
    // !Type:Bank from QIFAccountInfo. The forged !Type:Bank stays inside its field line.
    TQIFWriter::QIFAccountListInfo({bank}, file, "Bank", "Default");
    EXPECT_EQ(file.filter(QRegularExpression(QStringLiteral("^!"))),
              QStringList({"!OPTION:AUTOSWITCH", "!CLEAR:AUTOSWITCH", "!OPTION:AUTOSWITCH",
                           "!ACCOUNT", "!Type:Bank"}));

    const QString path =
        artifactDir(QStringLiteral("writers")) + QStringLiteral("/forged_text.qif");
    TQIFWriter::SaveToFile(file, path);
    std::vector<std::unique_ptr<TParsedTransaction>> items;
    TQIFParser::ParseFile(
        path, {},
        [&items](std::unique_ptr<TParsedTransaction> t) { items.push_back(std::move(t)); }, {}, {},
        {}, QStringLiteral("m/d/y"), QStringLiteral("USD"));
    // There is one record per case, each -3 and dated in March 2017. The forged D and T lines
    // never form records of their own.
    ASSERT_EQ(items.size(), std::size(cases));
    for (const auto& t : items) {
        EXPECT_EQ(t->Amount(), -3);
        EXPECT_EQ(dayText(t->Date()).left(7), "2017-3-");
    }
}

}  // namespace
}  // namespace ledgrove::test
