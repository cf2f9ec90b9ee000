/*
 * Tests the CSV, Mint, Posh and spreadsheet writers against files they actually write to disk.
 * Each test loads a QIF file through the presenter, which fills the transactions and categories
 * lists shared with the fixture. It may then change cells, check marks, sort order or format
 * settings before calling a Save function and comparing the output byte by byte or line by line.
 * Clean mode and format settings are process-wide, so the fixture resets clean mode and each
 * change of settings stays inside a ScopedFormatSettings. Error dialogs are collected in
 * ui_->messages.
 */
#include "app/main/csv_output.h"

#include <QFile>
#include <QTimer>
#include <map>

#include "app/csv/spreadsheet_reader.h"
#include "app/presenter/presenter_fixture.h"
#include "app/presenter/row_texts.h"
#include "app/presenter/statement_list_view.h"
#include "app/report/transaction_printer.h"
#include "report/report_dataset.h"

namespace ledgrove::test {
namespace {

// Adds file helpers and a split-transaction loader to the presenter fixture, and undoes the
// clean-mode switch the tests turn on.
class CsvOutputTest : public PresenterFixture {
protected:
    void TearDown() override
    {
        // SetCSVCleanMode is global state, so a test that leaves it on would change the quoting in
        // every later test; it is reset before the base teardown runs.
        SetCSVCleanMode(false);
        PresenterFixture::TearDown();
    }

    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // An EXPECT is used because the helper has to return a value; on failure the path is
        // printed and the returned array is empty, so the comparison that follows also fails.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return f.readAll();
    }
    static QString outPath(const QString& name)
    {
        return scratchDir() + QStringLiteral("/presenter/") + name;
    }
    // A 27-cell transaction row with the given cells, the rest empty.
    static QByteArray row(const std::map<int, QByteArray>& cells, char sep = ',')
    {
        // Cells are inserted verbatim, so callers pass text that is already quoted. For example
        // {0:"1", 2:"x"} gives "1,,x" followed by 24 more separators, one fewer than the column
        // count in total, and then CRLF.
        QByteArray r;
        for (int c = 0; c < TransactionColumnCount; ++c) {
            if (c > 0) r += sep;
            auto it = cells.find(c);
            if (it != cells.end()) r += it->second;
        }
        return r + "\r\n";
    }

    // The first transaction has two S/$/E groups, so the list holds four items: the parent, its
    // two split rows, and the refund with a 12-digit check number. Later tests index these items 0
    // to 3.
    QString loadSplitFile()
    {
        const QString path =
            writeFile(QStringLiteral("split.qif"),
                      {"!Type:Bank", "D03/15/2021", "T-1,234.50", "PGrocer, Inc", "SFood",
                       "$-60.00", "EBread \"white\"", "SHousehold", "$-40.00", "ESoap", "^",
                       "D03/16/2021", "T5.00", "N123456789012", "PRefund", "^"});
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; callers go on even if the load fails.
        EXPECT_TRUE(presenter().ShowFile(path, QString(), 0));
        return path;
    }
};

TEST_F(CsvOutputTest, PrepareCSVFieldQuotesWhatNeedsQuoting)
{
    // The cases show the rules. A field is quoted when it holds the list separator, a double quote
    // (which is doubled), CR or LF, or when it is a run of at least 12 digits: 11 digits, a
    // leading minus or a trailing letter stay bare. In clean mode nothing is quoted. Quotes and a
    // comma separator become '.', CR and LF each become a space, and with '.' as separator both
    // the quotes and the '.' become spaces.
    struct Case {
        QChar separator;
        bool clean;
        QString in;
        QString out;
    };
    const Case cases[] = {
        {',', false, "", ""},
        {',', false, "plain text", "plain text"},
        {',', false, "1,234.56", "\"1,234.56\""},
        {';', false, "1,234.56", "1,234.56"},
        {';', false, "a;b", "\"a;b\""},
        {',', false, "say \"hi\"", "\"say \"\"hi\"\"\""},
        {',', false, "line\nbreak", "\"line\nbreak\""},
        {',', false, "cr\rhere", "\"cr\rhere\""},
        {',', false, "12345678901", "12345678901"},
        {',', false, "123456789012", "\"123456789012\""},
        {',', false, "12345678901a", "12345678901a"},
        {',', false, "-12345678901", "-12345678901"},
        {',', false, QString::fromUtf16(u"\u201Cquoted\u201D \u20AC"),
         QString::fromUtf16(u"\u201Cquoted\u201D \u20AC")},
        {',', true, "say \"hi\", ok", "say .hi.. ok"},
        {',', true, "line\r\nbreak", "line  break"},
        {',', true, "123456789012", "123456789012"},
        {'.', true, "1.5 \"x\"", "1 5  x "},
        {'.', false, "1.5", "\"1.5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString() + " sep " + QString(c.separator).toStdString() +
                     (c.clean ? " clean" : ""));
        platform::FormatSettings fs = platform::FormatSettings::usEnglish();
        fs.listSeparator = c.separator;
        // The scope ends with each iteration, so every case starts again from US English with only
        // its separator changed.
        platform::ScopedFormatSettings scoped(fs);
        SetCSVCleanMode(c.clean);
        EXPECT_EQ(PrepareCSVField(c.in), c.out);
    }
}

TEST_F(CsvOutputTest, FileCellsAreQuotedAsTheFieldPreparerQuotesThem)
{
    // The writer looks at a cell's characters several at a time: a character
    // that decides the quoting is put at every place of texts of many lengths.
    QStringList texts;
    // The sets come to 8 characters × 70 strings (lengths 1, 4, …, 19, at each position) = 560
    // texts. A NUL and two non-ASCII characters are included next to the characters that force
    // quoting.
    const char16_t deciding[] = {u',', u';', u'"', u'\n', u'\r', u'\u00E9', u'\u20AC', u'\0'};
    for (const char16_t c : deciding)
        for (int length = 1; length <= 19; length += 3)
            for (int at = 0; at < length; ++at) {
                QString t(length, QLatin1Char('x'));
                t[at] = QChar(c);
                texts << t;
            }
    for (int length = 7; length <= 20; ++length) {
        const QString digits = QStringLiteral("12345678901234567890").left(length);
        // Each digit run from 7 to 20 long appears bare, with a trailing hyphen and with a leading
        // space, next to letters of the same length. Whatever the preparer decides for each text,
        // the file writer must match it.
        texts << digits << digits + QLatin1Char('-') << QLatin1Char(' ') + digits;
        texts << QString(length, QLatin1Char('a'));
    }
    for (const QChar sep : {QLatin1Char(','), QLatin1Char(';')}) {
        SCOPED_TRACE(QString(sep).toStdString());
        platform::FormatSettings fs = platform::FormatSettings::usEnglish();
        fs.listSeparator = sep;
        platform::ScopedFormatSettings scoped(fs);
        // Without clearing, the second load would add rows to the first, and the count check below
        // would fail.
        presenter().ClearListView(nullptr, 0);
        ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("cells.qif"),
                                                 QStringList(texts.size(), QStringLiteral("p"))),
                                         QString(), 0));
        ASSERT_EQ(transactions.count(), texts.size());
        QByteArray expected;
        for (int i = 0; i < transactions.count(); ++i) {
            transactions.item(i).transaction->SetPayee(texts.at(i));
            // The memo takes the texts in reverse order, so every row pairs two different texts
            // and each text is checked in both columns.
            transactions.item(i).transaction->SetMemo(texts.at(texts.size() - 1 - i));
            QStringList cells = transactions.cells(i);
            // The expected line is the row's displayed cells passed through PrepareCSVField and
            // joined by the current separator. The options passed to SaveCSVFile must therefore
            // give neither a header nor any changed cells.
            for (QString& cell : cells) cell = PrepareCSVField(cell);
            expected += cells.join(sep).toUtf8() + "\r\n";
        }
        const QString out = outPath(QStringLiteral("cells.csv"));
        ASSERT_TRUE(SaveCSVFile(out, CsvOptions{false, false, false}));
        // Lines are compared one by one, so a mismatch names its line; each split piece keeps its
        // trailing '\r'.
        const QList<QByteArray> got = readAll(out).split('\n'), want = expected.split('\n');
        ASSERT_EQ(got.size(), want.size());
        for (qsizetype i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i;
    }
}

TEST_F(CsvOutputTest, TransactionCsvIsByteExactWithSplitRowsAfterTheirParent)
{
    loadSplitFile();
    // With a thousands group in the currency format, -1234.50 becomes "-1,234.50". The comma then
    // forces quotes in Amount, Out and Balance.
    presenter().SetCurrencyFormat(QStringLiteral(",0.00;-,0.00"));
    const QString out = outPath(QStringLiteral("tx.csv"));
    ASSERT_TRUE(SaveCSVFile(out));

    const QByteArray header =
        "Row #,Date,Payee,Amount,In,Out,Balance,Currency,Memo,Check #,Unique Trans. ID,"
        "DEBIT/CREDIT,Investment Action,Security ID,Security Name,Ticker,Price,"
        "Quantity of Shares,Commission,Trade Date,Sell Type,Buy Type,Initiated,Settle Date,"
        "Account #,Account Type,FileName\r\n";
    const QByteArray file = "split.qif";
    // The split rows repeat the row number, date, payee, initiated date and file, but have no
    // amount or balance. The refund's balance is -1,234.50 + 5.00 = -1,229.50, and its 12-digit
    // check number is quoted like any long digit run.
    const QByteArray expected = header +
                                row({{tcRow, "1"},
                                     {tcDate, "2021-03-15"},
                                     {tcPayee, "\"Grocer, Inc\""},
                                     {tcAmount, "\"-1,234.50\""},
                                     {tcOut, "\"1,234.50\""},
                                     {tcBalance, "\"-1,234.50\""},
                                     {tcInitiated, "2021-03-15"},
                                     {tcAccountType, "Bank"},
                                     {tcFileName, file}}) +
                                row({{tcRow, "2"},
                                     {tcDate, "2021-03-15"},
                                     {tcPayee, "\"Grocer, Inc\""},
                                     {tcMemo, "\"Bread \"\"white\"\"\""},
                                     {tcInitiated, "2021-03-15"},
                                     {tcAccountType, "Bank"},
                                     {tcFileName, file}}) +
                                row({{tcRow, "3"},
                                     {tcDate, "2021-03-15"},
                                     {tcPayee, "\"Grocer, Inc\""},
                                     {tcMemo, "Soap"},
                                     {tcInitiated, "2021-03-15"},
                                     {tcAccountType, "Bank"},
                                     {tcFileName, file}}) +
                                row({{tcRow, "4"},
                                     {tcDate, "2021-03-16"},
                                     {tcPayee, "Refund"},
                                     {tcAmount, "5.00"},
                                     {tcIn, "5.00"},
                                     {tcBalance, "\"-1,229.50\""},
                                     {tcCheckNum, "\"123456789012\""},
                                     {tcInitiated, "2021-03-16"},
                                     {tcAccountType, "Bank"},
                                     {tcFileName, file}});
    EXPECT_EQ(readAll(out), expected);
}

TEST_F(CsvOutputTest, CleanModeAndLineBreaksInFields)
{
    loadSplitFile();
    // Item 3 is the refund row; its memo gets an embedded CRLF to see how each mode handles a line
    // break inside a field.
    transactions.item(3).transaction->SetMemo(QStringLiteral("two\r\nlines"));
    const QString out = outPath(QStringLiteral("clean.csv"));

    ASSERT_TRUE(SaveCSVFile(out));
    QList<QByteArray> lines = readAll(out).split('\n');
    // In normal mode the CRLF stays inside the quoted memo, so the file has one more CRLF than it
    // has records.
    EXPECT_TRUE(readAll(out).contains(",\"two\r\nlines\",")) << "kept inside quotes";

    SetCSVCleanMode(true);
    ASSERT_TRUE(SaveCSVFile(out));
    const QByteArray clean = readAll(out);
    EXPECT_TRUE(clean.contains(",Grocer. Inc,"));
    EXPECT_TRUE(clean.contains(",Bread .white.,"));
    EXPECT_TRUE(clean.contains(",two  lines,"));
    // Clean mode turns the memo's CR and LF into two spaces, so only the header and the four
    // record ends are left.
    EXPECT_EQ(clean.count("\r\n"), 5) << "header and four rows";
}

TEST_F(CsvOutputTest, OnlyCheckedItemsAndTheHeaderWithTranslatedCaptions)
{
    platform::FormatSettings fs = platform::FormatSettings::usEnglish();
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    fs.listSeparator = QLatin1Char(';');
    // A German-style setup: ';' separates the fields, so the comma decimal separator needs no
    // quotes.
    platform::ScopedFormatSettings german(fs);
    translateColumnCaption(10017, QStringLiteral("Zeile"));
    // The second caption holds the list separator, and the expected header shows it written
    // without quotes.
    translateColumnCaption(10072, QStringLiteral("Empfänger; Name"));
    loadSplitFile();
    // Only the refund stays checked.
    for (int i = 0; i < transactions.count(); ++i) transactions.setChecked(i, i == 3);

    const QString out = outPath(QStringLiteral("de.csv"));
    ASSERT_TRUE(SaveCSVFile(out));
    const QByteArray bytes = readAll(out);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark";
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 3);  // header, one row, the empty tail
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Zeile;Date;Empfänger; Name;Amount").toUtf8()))
        << "captions are never quoted";
    // The refund keeps its row number 4 from the full list. With no currency format set here, the
    // balance is written as -1229,50, with no thousands group.
    EXPECT_TRUE(lines[1].startsWith("4;2021-03-16;Refund;5,00;5,00;;-1229,50;")) << lines[1].data();

    for (int i = 0; i < transactions.count(); ++i) transactions.setChecked(i, false);
    ASSERT_TRUE(SaveCSVFile(out));
    // With no item checked, the default options still write the header line.
    EXPECT_EQ(readAll(out).count("\r\n"), 1) << "header row only";
    ASSERT_TRUE(SaveCSVFile(out, CsvOptions{false, false, false}));
    // These options give no header, so with nothing checked the file is empty.
    EXPECT_EQ(readAll(out), QByteArray());
}

TEST_F(CsvOutputTest, AddRToReferencesChangesTheTransactionsOnce)
{
    const QString path = writeFile(QStringLiteral("refs.qif"),
                                   {"!Type:Bank", "D01/01/2021", "T1", "PA", "^", "D01/02/2021",
                                    "T2", "PB", "^", "D01/03/2021", "T3", "PC", "^"});
    ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));
    // A bare number, one already starting with "R", and one starting with lowercase "r". The
    // expected results show that only the uppercase prefix counts as already fixed, so "r5"
    // becomes "Rr5".
    const QString refs[] = {"123", "R123", "r5"};
    for (int i = 0; i < 3; ++i) {
        transactions.item(i).transaction->SetReference(refs[i]);
        // The list cells are rebuilt from the changed transaction, because the CSV writer and the
        // column() check read them.
        presenter().FillTransactionListItem(transactions, i);
    }
    const QString out = outPath(QStringLiteral("refs.csv"));
    CsvOptions options;
    options.fixReferences = true;
    ASSERT_TRUE(SaveCSVFile(out, options));
    // Saving twice must not add a second prefix: the first save changes the transactions
    // themselves, and the second finds them already fixed.
    ASSERT_TRUE(SaveCSVFile(out, options));
    EXPECT_EQ(column(transactions, tcReference), (QStringList{"R123", "R123", "Rr5"}));
    const QList<QByteArray> lines = readAll(out).split('\n');
    EXPECT_EQ(lines[1].split(',').value(tcReference), QByteArray("R123"));
    EXPECT_EQ(lines[3].split(',').value(tcReference), QByteArray("Rr5"));
}

TEST_F(CsvOutputTest, CategoryAndMemorizedFiles)
{
    const QString path =
        writeFile(QStringLiteral("catmem.qif"),
                  {"!Type:Cat", "NFood", "DGroceries, fresh", "E", "^", "NSalary", "I", "T", "^",
                   "!Type:Memorized", "KP", "PRent", "T-700.00", "^"});
    ASSERT_TRUE(presenter().ShowFile(path, QString(), 0));
    // Salary is unchecked, so the categories file holds only Food; its description is quoted
    // because of its comma.
    categories.setChecked(1, false);
    const QString cats = outPath(QStringLiteral("cats.csv"));
    const QString mems = outPath(QStringLiteral("mems.csv"));
    ASSERT_TRUE(SaveCSVFileCategories(cats));
    ASSERT_TRUE(SaveCSVFileMemorized(mems));
    EXPECT_EQ(readAll(cats), QByteArray("Row #,Name,Description,Type,Budget,Tax,Tax Schedule\r\n"
                                        "1,Food,\"Groceries, fresh\",E,0.00,No,\r\n"));
    // The memorized file has a different header ("Row" rather than "Row #"), and its K value
    // appears as the text "Payment transaction".
    EXPECT_EQ(readAll(mems), QByteArray("Row,Payee,Memo,Amount,Type\r\n"
                                        "1,Rent,,-700.00,Payment transaction\r\n"));
}

TEST_F(CsvOutputTest, UnwritableTargetReportsAndKeepsNothingHalfWritten)
{
    loadSplitFile();
    const QString out = scratchDir() + QStringLiteral("/no/such/folder/x.csv");
    EXPECT_FALSE(SaveCSVFile(out));
    ASSERT_EQ(ui_->messages.size(), 1u);
    // The message quotes the full path and then the system's reason; the style is an error box
    // with an OK button.
    EXPECT_EQ(ui_->messages[0].text,
              "Cannot save to this file \"" + out + "\": No such file or directory");
    EXPECT_EQ(ui_->messages[0].style, platform::MbErrorOk);
    EXPECT_FALSE(QFile::exists(out));
}

TEST_F(CsvOutputTest, WritersRefuseWhileAReadFillsTheLists)
{
    const QString out = outPath(QStringLiteral("during.csv"));
    bool saved = true;
    // The zero-delay timer can only fire once an event loop runs. The test relies on ShowFile
    // running one while it reads, so the save is tried in the middle of filling the lists.
    QTimer::singleShot(0, [&] { saved = SaveCSVFile(out); });
    loadSplitFile();
    EXPECT_FALSE(saved);
    EXPECT_FALSE(QFile::exists(out));
    // The refused save returns false with no file and no message. Once the load has finished, the
    // same call succeeds.
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_TRUE(SaveCSVFile(out));
}

TEST_F(CsvOutputTest, OutputTakesTheOrderShownAndUndoStillRemovesTheLastLoad)
{
    ASSERT_TRUE(presenter().ShowFile(bankQif(QStringLiteral("one.qif"), {"Cedar", "Alder"}),
                                     QString(), 0));
    ASSERT_TRUE(
        presenter().ShowFile(bankQif(QStringLiteral("two.qif"), {"Birch", "Aspen"}), QString(), 0));
    // Item 3 is Aspen, the second row of two.qif, so every expected list holds three payees.
    transactions.setChecked(3, false);  // Aspen is left out
    StatementListView view(&transactions);
    const QString out = outPath(QStringLiteral("sorted.csv"));

    auto csvPayees = [&] {
        EXPECT_TRUE(SaveCSVFile(out));
        QStringList payees;
        const QList<QByteArray> lines = readAll(out).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i)
            if (!lines[i].isEmpty()) payees << QString::fromUtf8(lines[i].split(',').value(2));
        return payees;
    };
    auto reportPayees = [&] {
        TTransactionPrinter printer;
        TDataSet* ds = printer.GetDataset();
        printer.AddTransactions(ds, transactions);
        QStringList payees;
        // The report dataset is filled from the same list, so the printed order can be checked
        // against the CSV order.
        const int payee = ds->FieldByName(QStringLiteral("payee")).Index();
        for (int r = 0; r < ds->RecordCount(); ++r) payees << ds->RowValue(r, payee).toString();
        return payees;
    };

    const struct {
        int column;
        Qt::SortOrder order;
        QStringList payees;
    } cases[] = {
        {-1, Qt::AscendingOrder, {"Cedar", "Alder", "Birch"}},  // load order until sorted
        {tcPayee, Qt::AscendingOrder, {"Alder", "Birch", "Cedar"}},
        {tcPayee, Qt::DescendingOrder, {"Cedar", "Birch", "Alder"}},
        {tcRow, Qt::DescendingOrder, {"Birch", "Alder", "Cedar"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        view.sortByColumn(c.column, c.order);
        EXPECT_EQ(csvPayees(), c.payees);
        EXPECT_EQ(reportPayees(), c.payees);
    }

    view.sortByColumn(tcPayee, Qt::AscendingOrder);
    // While sorted ascending by payee, the last rows shown are Birch and Cedar. Undo must still
    // remove Birch and Aspen, the rows of two.qif, leaving Cedar and Alder in load order.
    ASSERT_TRUE(presenter().ResetToPreviousState());
    EXPECT_EQ(column(transactions, tcPayee), (QStringList{"Cedar", "Alder"}))
        << "the rows of the last load go, not the last rows shown";
    // The ascending sort is still active after the undo, so the CSV lists Alder before Cedar.
    EXPECT_EQ(csvPayees(), (QStringList{"Alder", "Cedar"}));
}

TEST_F(CsvOutputTest, PoshAndMintLayouts)
{
    loadSplitFile();
    const QString out = outPath(QStringLiteral("posh.csv"));
    CsvOptions posh;
    posh.posh = true;
    ASSERT_TRUE(SaveCSVFile(out, posh));
    const QList<QByteArray> lines = readAll(out).split('\n');
    // Posh rows use day/month/year dates, amounts with no thousands group and the memo as
    // description. The split row's amount is 0.00, and its quotes are kept without CSV quoting.
    EXPECT_EQ(lines[0], "tran_date,tran_amount,description\r");
    EXPECT_EQ(lines[1], "15/03/2021,-1234.50,\r");
    EXPECT_EQ(lines[2], "15/03/2021,0.00,Bread \"white\"\r");

    platform::FormatSettings fs = platform::FormatSettings::usEnglish();
    fs.decimalSeparator = QLatin1Char(',');
    fs.thousandSeparator = QLatin1Char('.');
    fs.listSeparator = QLatin1Char(';');
    platform::ScopedFormatSettings german(fs);
    const QString mint = outPath(QStringLiteral("mint.csv"));
    // Under the German settings, Mint output still uses month/day/year dates and '.' decimals, but
    // takes ';' from the list separator. So "Grocer, Inc" needs no quotes.
    ASSERT_TRUE(SaveCSVMintFile(mint));
    const QList<QByteArray> m = readAll(mint).split('\n');
    EXPECT_EQ(m[0],
              "Date;Description;Original Description;Amount;Transaction Type;Category;"
              "Account Name;Labels;Notes\r");
    EXPECT_EQ(m[1], "3/15/2021;Grocer, Inc;Grocer, Inc;1234.50;debit;;Bank;;\r");
    EXPECT_EQ(m[4], "3/16/2021;Refund;Refund;5.00;credit;;Bank;;\r");
    // After the Mint save, the German decimal separator is still in effect.
    EXPECT_EQ(platform::formatSettings().decimalSeparator, QLatin1Char(',')) << "restored";
    EXPECT_EQ(statusText, QStringLiteral("CSV Mint file is saved"));
}

TEST_F(CsvOutputTest, SpreadsheetHoldsEveryItemAsARowWithUncheckedRowsEmpty)
{
    loadSplitFile();
    // The memo holds markup characters, quotes and a CRLF, which must come back unchanged from
    // both spreadsheet formats.
    transactions.item(3).transaction->SetMemo(QStringLiteral("a < b & \"c\"\r\nline"));
    presenter().FillTransactionListItem(transactions, 3);
    transactions.setChecked(1, false);
    QStringList captions;
    // A null row fills the list with the column captions, one per transaction column.
    presenter().PopulateHeaderOrRow(captions, nullptr);
    ASSERT_EQ(captions.size(), TransactionColumnCount);

    struct Case {
        const char* name;
        bool xls;
        bool captionsRow;
    };
    const Case cases[] = {{"tx.xlsx", false, true},
                          {"tx.xls", true, true},
                          {"nohead.xlsx", false, false},
                          {"nohead.xls", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString out = outPath(QString::fromLatin1(c.name));
        CsvOptions options;
        options.firstRowColumnNames = c.captionsRow;
        ASSERT_TRUE(SaveXLSFile(out, options));
        const SheetContents sheet = readSpreadsheet(out, c.xls);
        ASSERT_TRUE(sheet.ok);
        // Sheet rows and columns are 1-based, and the data starts after the caption row when there
        // is one.
        const int first = c.captionsRow ? 2 : 1;
        std::map<std::pair<int, int>, QString> expected;
        for (int col = 0; col < TransactionColumnCount; ++col) {
            if (c.captionsRow) expected[{1, col + 1}] = captions.at(col);
            for (int i = 0; i < transactions.count(); ++i) {
                const QString cell = transactions.cells(i).value(col);
                // Item 1 is unchecked, but its row is kept empty rather than removed, so later
                // items stay at first + index.
                if (i != 1 && !cell.isEmpty()) expected[{first + i, col + 1}] = cell;
            }
        }
        EXPECT_EQ(sheet.cells, expected);
        EXPECT_EQ(sheet.at(first + 3, tcMemo + 1), QStringLiteral("a < b & \"c\"\r\nline"));
        // The 12-digit check number must read back as the same text, not as a number.
        EXPECT_EQ(sheet.at(first + 3, tcCheckNum + 1), QStringLiteral("123456789012"))
            << "digits stay text";
    }
    EXPECT_TRUE(ui_->messages.empty());
}

TEST_F(CsvOutputTest, SpreadsheetReplacesTheOldFileAndReportsFailures)
{
    loadSplitFile();
    const QString out = outPath(QStringLiteral("old.xlsx"));
    {
        QFile old(out);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The old file is not a workbook, so the save must replace it rather than open it.
        old.write("not a workbook");
    }
    ASSERT_TRUE(SaveXLSFile(out));
    ASSERT_TRUE(readSpreadsheet(out, false).ok);

    // Both formats must fail in the same way for a missing folder: one error message, a false
    // result and no file left behind.
    for (const char* name : {"/no/such/folder/x.xlsx", "/no/such/folder/x.xls"}) {
        SCOPED_TRACE(name);
        ui_->messages.clear();
        const QString missing = scratchDir() + QLatin1String(name);
        EXPECT_FALSE(SaveXLSFile(missing));
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text,
                  "Cannot save to this file \"" + missing + "\": No such file or directory");
        EXPECT_EQ(ui_->messages[0].style, platform::MbErrorOk);
        EXPECT_FALSE(QFile::exists(missing));
    }
}

}  // namespace
}  // namespace ledgrove::test
