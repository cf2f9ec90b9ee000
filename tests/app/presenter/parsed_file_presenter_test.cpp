/*
 * Tests the parsed-file presenter through PresenterFixture, whose fake lists, status text, source
 * lines and message box record what the presenter sends them. ShowFile reads a QIF, OFX/QFX or CSV
 * file into the transaction, category and memorized lists. Each load that lists transactions adds
 * a running count to LoadList, and ResetToPreviousState undoes one such entry at a time. Tests
 * drive ShowFile, ClearListView, undo, status refreshes and the account-mapping calls, then check
 * the recorded rows, messages and status. Error cases check that a file that cannot be opened, or
 * that ends early, is reported by name without disturbing what was already listed.
 */
#include <sys/stat.h>

#include <QGuiApplication>
#include <QLocale>
#include <QTimer>
#include <cerrno>
#include <optional>

#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list_view.h"
#include "app/presenter/statement_sort_proxy.h"
#include "presenter_fixture.h"

namespace ledgrove::test {
namespace {

using PresenterTest = PresenterFixture;

// Returns the numbers from one value through another inclusive as text, matching the Row column.
// numbers(1,8) gives "1" through "8".
QStringList numbers(int from, int to)
{
    QStringList r;
    for (int i = from; i <= to; ++i) r << QString::number(i);
    return r;
}

TEST_F(PresenterTest, RowsCountOverLoadsAndUndoCutsBackOneLoadAtATime)
{
    // bankQif writes one bank record per payee, dated 01/01/2021 with amount -1.00, as the
    // source-line check at the end of the status test shows.
    const QString first = bankQif(QStringLiteral("first.qif"), {"A1", "A2", "A3"});
    const QString second = bankQif(QStringLiteral("second.qif"), {"B1", "B2", "B3", "B4", "B5"});
    ASSERT_TRUE(presenter().ShowFile(first, QString(), 0));
    ASSERT_TRUE(presenter().ShowFile(second, QString(), 0));

    // Rows are numbered across loads: 3 + 5 gives rows 1..8, and LoadList holds the running totals
    // "3" and "8".
    EXPECT_EQ(column(transactions, tcRow), numbers(1, 8));
    EXPECT_EQ(presenter().LoadList(), (QStringList{"3", "8"}));
    for (int i = 0; i < transactions.count(); ++i) {
        EXPECT_TRUE(transactions.item(i).checked);
        EXPECT_EQ(transactions.item(i).transaction->Row(), i + 1);
    }
    EXPECT_EQ(transactions.rowCount(), 8) << "rows reach the views when the load ends";

    // The first undo cuts back to 3 items, dropping the second file. The second undo cuts back to
    // none and leaves LoadList empty.
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(column(transactions, tcPayee), (QStringList{"A1", "A2", "A3"}));
    EXPECT_EQ(presenter().GetLastLoadCount(), 3u);
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(transactions.count(), 0);
    EXPECT_TRUE(presenter().LoadList().isEmpty());
    EXPECT_EQ(presenter().GetLastLoadCount(), 0u);
    // The freed transactions left their accounts.
    for (TParsedAccount* a : ParsedAccounts()) EXPECT_TRUE(a->Transactions().isEmpty());
}

TEST_F(PresenterTest, UndoRemovesTheLastLoadedRowsHoweverTheViewIsSorted)
{
    StatementListView view(&transactions);
    presenter().PopulateColumnHeader();
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("a.qif"), {"M", "Z"}), QString(), 0));
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("b.qif"), {"A", "N"}), QString(), 0));
    // Sorting by payee shows A, M, N, Z. Undo must still remove the items of the last load (A and
    // N), not the last rows on screen.
    view.sortByColumn(tcPayee, Qt::AscendingOrder);
    ASSERT_EQ(view.model()->rowCount(), 4);
    EXPECT_EQ(view.model()->index(0, tcPayee).data().toString(), QStringLiteral("A"));

    ASSERT_TRUE(presenter().ResetToPreviousState());
    QStringList shown;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        shown << view.model()->index(r, tcPayee).data().toString();
    EXPECT_EQ(shown, (QStringList{"M", "Z"}));
}

TEST_F(PresenterTest, SplitPartsFollowTheirParentWithItsDateAndPayee)
{
    // The first record has two split parts (the S/$/E lines), so the file gives one parent, two
    // parts and one plain record: four items. LoadList counts the parts.
    const QString path =
        writeFile(QStringLiteral("split.qif"),
                  {"!Type:Bank", "D03/15/2021", "T-100.00", "PGrocer", "SFood", "$-60.00", "EBread",
                   "SHousehold", "$-40.00", "ESoap", "^", "D03/16/2021", "T5.00", "PRefund", "^"});
    ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));

    ASSERT_EQ(transactions.count(), 4);
    EXPECT_EQ(column(transactions, tcRow), numbers(1, 4));
    EXPECT_EQ(column(transactions, tcPayee), (QStringList{"Grocer", "Grocer", "Grocer", "Refund"}));
    EXPECT_EQ(column(transactions, tcDate),
              (QStringList{"2021-03-15", "2021-03-15", "2021-03-15", "2021-03-16"}));
    EXPECT_EQ(column(transactions, tcMemo), (QStringList{"", "Bread", "Soap", ""}));
    EXPECT_TRUE(transactions.item(1).transaction->SplitPart());
    EXPECT_TRUE(transactions.item(2).transaction->SplitPart());
    EXPECT_EQ(transactions.cells(1).at(tcAmount), QString()) << "a part shows no Amount";
    EXPECT_EQ(presenter().LoadList(), QStringList{"4"});

    // Each part is its own item: undo frees parent and parts exactly once.
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(transactions.count(), 0);
}

TEST_F(PresenterTest, BrowseAndLoadEmptiesTheListsButKeepsTheUndoStack)
{
    QStringList ten, five;
    for (int i = 0; i < 10; ++i) ten << QStringLiteral("T%1").arg(i);
    for (int i = 0; i < 5; ++i) five << QStringLiteral("F%1").arg(i);
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("ten.qif"), ten), QString(), 0));
    // ClearListView empties the lists but keeps the undo stack, and row numbers restart at 1 for
    // the next load.
    ASSERT_TRUE(presenter().ClearListView(nullptr, 0));
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("five.qif"), five), QString(), 0));
    EXPECT_EQ(presenter().LoadList(), (QStringList{"10", "5"}));
    EXPECT_EQ(column(transactions, tcRow), numbers(1, 5));

    // Undo cuts the list back to the previous total, 10. Only 5 items are listed, so nothing goes
    // until the next undo cuts back to 0.
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(transactions.count(), 5) << "cutting back to 10 removes nothing";
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(transactions.count(), 0);
}

TEST_F(PresenterTest, CategoryOnlyFileListsCategoriesWithoutAnUndoEntry)
{
    const QString path = writeFile(
        QStringLiteral("cats.qif"),
        {"!Type:Cat", "NFood", "DGroceries", "E", "^", "NSalary", "I", "T", "B1500.00", "^"});
    // A file with only categories lists them but adds no entry to either load list, and its status
    // says no transactions were found.
    ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));

    EXPECT_EQ(transactions.count(), 0);
    ASSERT_EQ(categories.count(), 2);
    EXPECT_TRUE(categories.item(0).checked);
    // Salary's cells follow its record: name, empty description, income flag "I", budget 1500.00,
    // and "Yes" from its T line.
    EXPECT_EQ(categories.cells(1), (QStringList{"2", "Salary", "", "I", "1500.00", "Yes", ""}));
    EXPECT_EQ(statusText, presenterTexts().noTransactionsFound);
    EXPECT_TRUE(presenter().LoadList().isEmpty());
    EXPECT_TRUE(presenter().CategoriesLoadList().isEmpty());
    EXPECT_EQ(sourceLines.value(1), QStringLiteral("NFood")) << "the raw text still shows";
}

TEST_F(PresenterTest, MemorizedRecordsGoToTheirOwnList)
{
    const QString path =
        writeFile(QStringLiteral("mem.qif"), {"!Type:Memorized", "KP", "PRent", "T-700.00", "^",
                                              "!Type:Bank", "D02/01/2021", "T-1.00", "PShop", "^"});
    // The KP record gives a memorized payment listed apart from transactions. Undo cuts back only
    // the transaction list.
    ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));
    ASSERT_EQ(memorized.count(), 1);
    EXPECT_EQ(memorized.cells(0), (QStringList{"1", "Rent", "", "-700.00", "Payment transaction"}));
    EXPECT_EQ(transactions.count(), 1);
    // Memorized items are not cut back by undo.
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(memorized.count(), 1);
}

// The box names the file and the system's reason, and the status says the
// same; the lists and the source view stay. A pipe is never opened: its
// read could wait for ever.
TEST_F(PresenterTest, FileThatCannotBeOpenedChangesNoList)
{
    // An earlier CSV load lists nothing, then ok.qif lists one row and fills the source view. The
    // failed opens below must leave all of that as it is.
    ASSERT_TRUE(presenter().ShowFile(writeFile(QStringLiteral("x.csv"), {"a,b"}), QString(), 0));
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("ok.qif"), {"X"}), QString(), 0));
    const QString folder = scratchDir() + QStringLiteral("/folder.qif");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString pipe = scratchDir() + QStringLiteral("/pipe.qif");
    QFile::remove(pipe);
    // mkfifo creates a named pipe readable only by its owner. The presenter must report it without
    // opening it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const struct {
        QString file;
        QString reason;
    } cases[] = {
        {scratchDir() + QStringLiteral("/missing.qif"),
         QStringLiteral("No such file or directory")},
        {folder, qt_error_string(EISDIR)},
        {pipe, QStringLiteral("Is a named pipe")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        // Messages and status are reset for each case, so each check sees only this open's output.
        ui_->messages.clear();
        presenter().SetStatusBar(presenterTexts().noTransactionsFound);
        // ShowFile still returns true when the file cannot be opened; the failure reaches the user
        // as an error box and in the status.
        ASSERT_TRUE(presenter().ShowFile(c.file, QString(), 0));

        const QString message =
            QStringLiteral("Cannot open the file \"%1\": %2").arg(c.file, c.reason);
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text, message);
        EXPECT_EQ(ui_->messages[0].style, platform::MbErrorOk);
        EXPECT_EQ(transactions.count(), 1);
        EXPECT_EQ(presenter().LoadList(), QStringList{"1"});
        EXPECT_EQ(statusText, message);
        EXPECT_EQ(sourceLines.value(0), QStringLiteral("!Type:Bank"));
    }
    // In the texts in force.
    ASSERT_TRUE(translatePresenterText(10049, QStringLiteral("Datei nicht lesbar")));
    presenter().RefreshStatusBar();
    EXPECT_EQ(statusText, QStringLiteral("Datei nicht lesbar \"%1\": Is a named pipe").arg(pipe));
    QFile::remove(pipe);
}

// Under a right-to-left language a path, which reads left to right, is a
// run of its own: it neither splits the sentence nor takes its full stop.
TEST_F(PresenterTest, UnderARightToLeftLanguageThePathInAMessageIsARunOfItsOwn)
{
    const QString missing = scratchDir() + QStringLiteral("/missing.qif");
    const Qt::LayoutDirection before = QGuiApplication::layoutDirection();
    // The direction is switched only around the ShowFile call and restored at once. The expected
    // text wraps the path in the Unicode isolates U+2066 and U+2069.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    presenter().ShowFile(missing, QString(), 0);
    QGuiApplication::setLayoutDirection(before);
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text, QStringLiteral("Cannot open the file \"\u2066%1\u2069\": "
                                                    "No such file or directory")
                                         .arg(missing));
}

// With no Source page the OFX file is read as it is parsed; the outcome is
// the same, and so is the message for a file that can't be opened.
TEST_F(PresenterTest, OfxFileWithoutASourceView)
{
    // Init is given no source view and a status callback that stores the text in statusText.
    presenter().Init(&transactions, &categories, &memorized, {},
                     [this](const QString& s) { statusText = s; });
    const QString ofx = writeFile(QStringLiteral("s.ofx"),
                                  {"<OFX><STMTRS><BANKACCTFROM><ACCTID>9</ACCTID></BANKACCTFROM>",
                                   "<STMTTRN><TRNAMT>-1.50<NAME>Shop</STMTTRN>",
                                   "<STMTTRN><TRNAMT>2<NAME>Pay</STMTTRN>", "</STMTRS></OFX>"});
    ASSERT_TRUE(presenter().ShowFile(ofx, QString(), 0));
    ASSERT_TRUE(presenter().ShowFile(scratchDir() + QStringLiteral("/missing.ofx"), QString(), 0));

    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              QStringLiteral("Cannot open the file \"%1/missing.ofx\": No such file or directory")
                  .arg(scratchDir()));
    EXPECT_EQ(transactions.count(), 2);
    EXPECT_EQ(presenter().LoadList(), QStringList{"2"});
    EXPECT_EQ(statusText, ui_->messages[0].text);
}

// The status speaks of the last load, in the texts in force.
TEST_F(PresenterTest, TheStatusTellsWhatTheLastLoadDid)
{
    // The CSV lists nothing, so the status reads noTransactionsFound and follows a translation on
    // refresh. A later load that lists a row clears it, and a refresh keeps it empty.
    ASSERT_TRUE(presenter().ShowFile(writeFile(QStringLiteral("x.csv"), {"a,b"}), QString(), 0));
    EXPECT_EQ(statusText, presenterTexts().noTransactionsFound);
    ASSERT_TRUE(translatePresenterText(10027, QStringLiteral("Keine Buchungen")));
    presenter().RefreshStatusBar();
    EXPECT_EQ(statusText, QStringLiteral("Keine Buchungen"));
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("y.qif"), {"Y"}), QString(), 0));
    EXPECT_EQ(statusText, QString());
    presenter().RefreshStatusBar();
    EXPECT_EQ(statusText, QString());
    EXPECT_EQ(sourceLines, (QStringList{"!Type:Bank", "D01/01/2021", "T-1.00", "PY", "^"}));
}

// Both are files that could not be read, reported by name; what was read
// before an early end stays listed, as a load that can be undone.
TEST_F(PresenterTest, FilesThatAreNoStatementOrEndEarlyAreReportedByName)
{
    // cut.ofx stops inside its second record, so one transaction is kept. page.qfx is HTML and
    // empty.qif has no records. none.ofx is a well-formed statement with no transactions, so it
    // reports nothing and LastReadFailed stays false.
    const struct {
        const char* name;
        QStringList lines;
        int listed;
        QString message;  // empty: no message, and the read did not fail
    } cases[] = {
        {"cut.ofx",
         {"<OFX><STMTRS><STMTTRN><TRNAMT>-1<NAME>Shop</STMTTRN>", "<STMTTRN><TRNAMT>-2<NAME>GOO"},
         1,
         presenterTexts().endsEarly},
        {"page.qfx",
         {"<html><body>Try again later</body></html>"},
         0,
         presenterTexts().noTransactionsFound},
        {"empty.qif", {""}, 0, presenterTexts().noTransactionsFound},
        {"none.ofx", {"<OFX><STMTRS><BANKTRANLIST></BANKTRANLIST></STMTRS></OFX>"}, 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(presenter().ClearListView(nullptr, 0));
        ui_->messages.clear();
        const QString path = writeFile(QString::fromLatin1(c.name), c.lines);
        ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));
        EXPECT_EQ(transactions.count(), c.listed);
        EXPECT_EQ(presenter().LastReadFailed(), !c.message.isEmpty());
        if (c.message.isEmpty()) {
            EXPECT_TRUE(ui_->messages.empty());
            continue;
        }
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text, QStringLiteral("\"%1\": %2").arg(path, c.message));
        EXPECT_EQ(ui_->messages[0].style, platform::MbErrorOk);
    }
    // Only cut.ofx listed anything, so its "1" is the single undo entry; ClearListView between
    // cases did not drop it.
    EXPECT_EQ(presenter().LoadList(), QStringList{"1"});

    // A conversion writes nothing then, and says so.
    presenter().SetConverting(true);
    ui_->messages.clear();
    const QString cut = writeFile(QStringLiteral("cut.ofx"), {"<OFX><STMTRS><STMTTRN>"});
    ASSERT_TRUE(presenter().ShowFile(cut, QString(), 0));
    presenter().SetConverting(false);
    EXPECT_TRUE(presenter().LastReadFailed());
    ASSERT_EQ(ui_->messages.size(), 1u);
    EXPECT_EQ(ui_->messages[0].text,
              QStringLiteral("\"%1\": %2").arg(cut, presenterTexts().endsEarlyNothingWritten));
}

// A QIF file whose dates need another order than the one asked for is
// listed once, every date in that order; earlier loads stay as they were.
TEST_F(PresenterTest, AQifFileIsListedWithTheDateOrderOfAllItsDates)
{
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("first.qif"), {"A"}), QString(), 0));
    const QStringList records = {"!Type:Memorized", "KP", "PRent", "T-700.00", "^", "!Type:Bank"};
    const struct {
        const char* what;
        QStringList dates;
        std::int32_t order;
        bool german;
        std::int32_t orderUsed;
    } cases[] = {
        {"day first", {"03/02/2024", "10/02/2024", "25/02/2024"}, 0, false, 1},
        {"month first, German settings", {"02/03/2024", "02/10/2024", "02/25/2024"}, 1, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The German settings live only for that iteration, inside the optional.
        std::optional<platform::ScopedFormatSettings> german;
        if (c.german)
            german.emplace(
                platform::FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany)));
        ASSERT_TRUE(presenter().ClearListView(nullptr, 0));
        ASSERT_TRUE(
            presenter().ShowFile(bankQif(QStringLiteral("first.qif"), {"A"}), QString(), 0));
        // Counting the accounts first lets the test slice off just those made by the dated load.
        const int accountsBefore = ParsedAccounts().count();
        QStringList lines = records;
        for (const QString& d : c.dates)
            lines << "D" + d << "T-1.00"
                  << "PShop"
                  << "^";
        ASSERT_TRUE(presenter().ShowFile(writeFile(QStringLiteral("dates.qif"), lines), QString(),
                                         c.order));
        EXPECT_EQ(column(transactions, tcDate),
                  (QStringList{"2021-01-01", "2024-02-03", "2024-02-10", "2024-02-25"}));
        EXPECT_EQ(column(transactions, tcRow), numbers(1, 4));
        EXPECT_EQ(memorized.count(), 1);
        // The last two totals are "1" for first.qif and "4" for one listing of the three dated
        // records, so the file is not listed twice.
        EXPECT_EQ(presenter().LoadList().mid(presenter().LoadList().size() - 2),
                  (QStringList{"1", "4"}));
        EXPECT_EQ(presenter().DateFormatIndex(), c.orderUsed);
        // The read that was dropped leaves no account behind: the records
        // are the one account's the second read made.
        const QList<TParsedAccount*> created = ParsedAccounts().items().mid(accountsBefore);
        EXPECT_EQ(created.size(), 1);
        for (const TParsedAccount* a : created) EXPECT_TRUE(a->HasTransactions());
        EXPECT_FALSE(presenter().LastReadFailed());
        EXPECT_TRUE(ui_->messages.empty());
    }
}

TEST_F(PresenterTest, ListChangingCommandsAreRefusedWhileAReadRuns)
{
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("one.qif"), {"One"}), QString(), 0));
    const QString second = bankQif(QStringLiteral("two.qif"), {"Two", "Three"});

    // Events run inside the read (the loading window's progress callback);
    // a command arriving then must not cut the list the reader fills.
    bool ran = false, undo = true, clear = true, nested = true;
    // A zero-delay timer fires when the read processes events. Undo, clear and a nested ShowFile
    // must all return false there, so the list ends as One, Two, Three with totals "1" and "3".
    QTimer::singleShot(0, [&] {
        ran = true;
        EXPECT_TRUE(presenter().IsReading());
        undo = presenter().ResetToPreviousState();
        clear = presenter().ClearListView(nullptr, 0);
        nested = presenter().ShowFile(second, QString(), 0);
    });
    ASSERT_TRUE(presenter().ShowFile(second, QString(), 0));
    ASSERT_TRUE(ran);
    EXPECT_FALSE(undo);
    EXPECT_FALSE(clear);
    EXPECT_FALSE(nested);
    EXPECT_FALSE(presenter().IsReading());
    EXPECT_EQ(column(transactions, tcPayee), (QStringList{"One", "Two", "Three"}));
    EXPECT_EQ(presenter().LoadList(), (QStringList{"1", "3"}));
}

TEST_F(PresenterTest, TickersAreCompletedFromTheSecurityRegistry)
{
    const QString path =
        writeFile(QStringLiteral("inv.qif"),
                  {"!Type:Security", "NAcme Corp", "SACME", "TStock", "^", "!Type:Invst",
                   "D04/01/2021", "NBuy", "YAcme Corp", "I10.00", "Q5", "T-50.00", "^"});
    // The security record links "Acme Corp" to ACME, and the investment record's Y line names that
    // security, so the row gets the ticker.
    ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));
    ASSERT_EQ(transactions.count(), 1);
    EXPECT_EQ(transactions.item(0).transaction->Ticker(), QStringLiteral("ACME"));
    EXPECT_EQ(transactions.cells(0).at(tcTicker), QStringLiteral("ACME"));
}

TEST_F(PresenterTest, CaptionTranslationReachesTheHeadersAtPopulateColumnHeader)
{
    presenter().PopulateColumnHeader();
    // Translations change the stored captions only. The headers keep their old text until
    // PopulateColumnHeader rebuilds them, and the memorized list's row header uses a caption of
    // its own.
    translateColumnCaption(10017, QStringLiteral("Zeile"));
    translateColumnCaption(10020, QStringLiteral("Ein"));
    EXPECT_EQ(transactions.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Row #"))
        << "captions change only when the headers are built again";
    presenter().PopulateColumnHeader();
    EXPECT_EQ(transactions.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zeile"));
    EXPECT_EQ(categories.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Zeile"));
    EXPECT_EQ(memorized.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Row"));
    EXPECT_EQ(transactions.headerData(tcIn, Qt::Horizontal).toString(), QStringLiteral("Ein"));
    EXPECT_TRUE(transactions.isRightAligned(tcIn)) << "alignment follows the translated set";
}

TEST_F(PresenterTest, AccountMappingListsEachAccountOnceAndCleansUp)
{
    // Mapping lines read "label=target". The five items use checking twice and card twice, and
    // item 3, skipped, is unchecked before mapping.
    QStringList mapping{QStringLiteral("Checking:111=999")};
    presenter().Init(&transactions, &categories, &memorized, nullptr, nullptr, &mapping);
    auto* checking = new TParsedAccount(QStringLiteral("a.ofx"));
    checking->SetAccountName(QStringLiteral("Checking"));
    checking->SetAccountID(QStringLiteral("111"));
    auto* card = new TParsedAccount(QStringLiteral("a.ofx"));
    card->SetAccountName(QStringLiteral("Card"));
    auto* skipped = new TParsedAccount(QStringLiteral("a.ofx"));
    skipped->SetAccountID(QStringLiteral("333"));
    for (TParsedAccount* a : {checking, card, card, skipped, checking})
        presenter().TryImportCallback(TParsedTransaction::Claim(new TParsedTransaction(a)));
    transactions.setChecked(3, false);

    presenter().PopulateAccountMapping(&mapping);
    EXPECT_EQ(checking->TargetAccountID(), QStringLiteral("111"));
    // Card has no line yet, so it gets a generated target: 10000001 plus the one existing line
    // gives 10000002. Each account is added at most once, and "Checking:111" keeps its line.
    EXPECT_EQ(card->TargetAccountID(), QStringLiteral("10000002")) << "one line, plus 10000001";
    EXPECT_EQ(skipped->TargetAccountID(), QString()) << "unchecked items are not mapped";
    EXPECT_EQ(mapping, (QStringList{"Checking:111=999", "Card=10000002"}))
        << "a label already mapped keeps its line";

    // The Set calls read the target from the mapping, so checking becomes 999 and card's name
    // becomes 10000002.
    presenter().SetTargetAccountID(checking);
    EXPECT_EQ(checking->TargetAccountID(), QStringLiteral("999"));
    presenter().SetTargetAccountName(card);
    EXPECT_EQ(card->TargetAccountName(), QStringLiteral("10000002"));

    mapping << QStringLiteral(" 444 = 444") << QStringLiteral("no separator");
    // In this case the line whose two trimmed sides are equal is removed, while the line with no
    // '=' stays.
    presenter().CleanUpAccountMapping();
    EXPECT_EQ(mapping, (QStringList{"Checking:111=999", "Card=10000002", "no separator"}));

    // A successful load fills an assigned mapping list.
    mapping.clear();
    // After the mapping is cleared, one successful load writes a line for its single account.
    ASSERT_TRUE(presenter().ClearListView(nullptr, 0));
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("m.qif"), {"P"}), QString(), 0));
    EXPECT_EQ(mapping.size(), 1);
}

}  // namespace
}  // namespace ledgrove::test
