#include "app/main/csv_output.h"

#include <QFile>
#include <cmath>
#include <string_view>

#include "app/main/workbook.h"
#include "app/presenter/parsed_file_presenter.h"
#include "framework/util/utils.h"
#include "platform/atomic_file.h"
#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/picture_format.h"
#include "platform/text.h"
#include "platform/ui_services.h"

namespace ledgrove {

namespace {

bool cleanMode = false;

QChar currentSeparator()
{
    return platform::formatSettings().listSeparator;
}

// Every line ends with CR LF, the last one too; UTF-8 without a byte-order
// mark; the old file stays intact when writing fails.
bool saveBytes(const QString& fileName, const QByteArray& bytes)
{
    try {
        platform::writeFileAtomically(fileName, bytes);
        return true;
    } catch (const Error&) {
        platform::uiServices().messageBox(presenterTexts().cannotSaveFile, AppTitle(),
                                          platform::MbOk);
        return false;
    }
}

bool saveLines(const QString& fileName, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += line.toUtf8();
        bytes += "\r\n";
    }
    return saveBytes(fileName, bytes);
}

// Checked items with an object of the list's kind, in the order shown.
template <typename Fn>
void forEachChecked(StatementList* lv, bool wantCategory, Fn fn)
{
    if (!lv) return;
    for (int pos = 0; pos < lv->count(); ++pos) {
        const int i = lv->displayIndex(pos);
        const StatementItem& it = lv->item(i);
        if (!it.checked) continue;
        if (wantCategory ? it.category != nullptr : it.transaction != nullptr) fn(i, it);
    }
}

// The field preparer with the separator and the mode given. A field that
// needs no change is returned as it is, without a copy.
QString prepareField(const QString& s, QChar sep, bool clean)
{
    if (clean) {
        QString r = s;
        r.replace(QLatin1Char('"'), QLatin1Char('.'));
        r.replace(QLatin1Char('\r'), QLatin1Char(' '));
        r.replace(QLatin1Char('\n'), QLatin1Char(' '));
        r.replace(sep, sep == QLatin1Char('.') ? QLatin1Char(' ') : QLatin1Char('.'));
        return r;
    }
    bool needQuotes = false;
    bool hasQuote = false;
    bool digitsOnly = !s.isEmpty();
    // Only the Latin-1 range is looked at: the list separator is "," or
    // ";", and line breaks and the quote are ASCII.
    const char16_t separator = sep.unicode() <= 0xFF ? sep.unicode() : u'\n';
    const char16_t* const data = reinterpret_cast<const char16_t*>(s.constData());
    for (const char16_t u : std::u16string_view(data, size_t(s.size()))) {
        if (char16_t(u - u'0') <= 9) continue;
        digitsOnly = false;
        if (u == '\n' || u == '\r' || u == '"' || u == separator) {
            needQuotes = true;
            if (u == '"') hasQuote = true;
        }
    }
    // Long digit runs (account or check numbers) would otherwise be read
    // as numbers by spreadsheet programs and lose digits.
    if (digitsOnly && s.size() > 11) needQuotes = true;
    if (!needQuotes) return s;
    QString r;
    r.reserve(s.size() + 2 + (hasQuote ? s.count(QLatin1Char('"')) : 0));
    r.append(QLatin1Char('"'));
    if (!hasQuote) {
        r.append(s);
    } else {
        // Each quote doubled: the runs up to and including it, then it again.
        qsizetype from = 0;
        for (qsizetype q = s.indexOf(QLatin1Char('"')); q >= 0;
             q = s.indexOf(QLatin1Char('"'), from)) {
            r.append(QStringView(s).mid(from, q + 1 - from));
            r.append(QLatin1Char('"'));
            from = q + 1;
        }
        r.append(QStringView(s).mid(from));
    }
    r.append(QLatin1Char('"'));
    return r;
}

// Lines go straight into the file's bytes: `count` cells joined by `sep`,
// each prepared unless it is a caption, ended by CR LF. `line` is scratch
// space kept between rows.
template <typename CellFn>
void appendLine(QByteArray& out, QString& line, int count, QChar sep, bool prepare, CellFn cell)
{
    const bool clean = cleanMode;
    line.resize(0);
    for (int c = 0; c < count; ++c) {
        if (c > 0) line += sep;
        line += prepare ? prepareField(cell(c), sep, clean) : cell(c);
    }
    line += QLatin1String("\r\n");
    out += line.toUtf8();
}

// The header (when asked for) and the checked rows of a list in the order
// shown, the cells made with the presenter's patterns now, as its row
// builders make them. `beforeRow` may change an item's object (and refill
// it) before its row is written. The file is written as the rows are made,
// so no copy of the whole text is held.
template <typename BeforeRow>
bool saveList(const QString& aFileName, StatementList* lv, ListKind kind, bool header,
              BeforeRow beforeRow)
{
    constexpr qsizetype kChunk = 1 << 18;
    const QChar sep = currentSeparator();
    const int columns = columnCount(kind);
    try {
        platform::AtomicFile file(aFileName);
        QByteArray out;
        out.reserve(kChunk + 4096);
        QString line;
        if (header) {
            const QStringList captions = headerCaptions(kind);
            appendLine(out, line, columns, sep, false, [&](int c) { return captions.value(c); });
        }
        const DisplayFormats& f = GetParsedFilePresenter().Formats();
        CellTexts texts;
        forEachChecked(lv, kind == ListKind::Categories, [&](int index, const StatementItem& it) {
            beforeRow(index, it);
            appendLine(out, line, columns, sep, true,
                       [&](int c) { return texts.text(cellValue(kind, it, c, f)); });
            if (out.size() >= kChunk) {
                file.write(out);
                out.resize(0);
            }
        });
        file.write(out);
        file.commit();
        return true;
    } catch (const Error&) {
        platform::uiServices().messageBox(presenterTexts().cannotSaveFile, AppTitle(),
                                          platform::MbOk);
        return false;
    }
}

QString dateOrEmpty(platform::DateTime d, const QString& pattern)
{
    return d == 0 ? QString() : platform::formatDateTime(pattern, d);
}

bool savePoshFile(const QString& aFileName)
{
    QStringList lines{QStringLiteral("tran_date,tran_amount,description")};
    forEachChecked(GetParsedFilePresenter().ListView(), false, [&](int, const StatementItem& it) {
        const TParsedTransaction& t = *it.transaction;
        lines.append(dateOrEmpty(t.Date(), QStringLiteral("dd/mm/yyyy")) + QLatin1Char(',') +
                     platform::formatFloat(QStringLiteral("0.00;-0.00"), t.Amount()) +
                     QLatin1Char(',') + t.Notes());
    });
    return saveLines(aFileName, lines);
}

}  // namespace

void PopulateTransactionLine(const QString& separator, const TParsedTransaction* T, QString& result,
                             TPrepareFunction prepare)
{
    QStringList cells;
    GetParsedFilePresenter().PopulateHeaderOrRow(cells, T);
    result = JoinStrings(separator, cells, prepare);
}

void PopulateCategoryLine(const QString& separator, const TParsedCategory* C, QString& result,
                          TPrepareFunction prepare)
{
    QStringList cells;
    GetParsedFilePresenter().PopulateHeaderOrRowCategory(cells, C);
    result = JoinStrings(separator, cells, prepare);
}

void PopulateMemorizedLine(const QString& separator, const TParsedTransaction* M, QString& result,
                           TPrepareFunction prepare)
{
    QStringList cells;
    GetParsedFilePresenter().PopulateHeaderOrRowMemorized(cells, M);
    result = JoinStrings(separator, cells, prepare);
}

bool SaveCSVFile(const QString& aFileName, const CsvOptions& options)
{
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    if (presenter.IsReading()) return false;
    if (options.posh) return savePoshFile(aFileName);
    StatementList* lv = presenter.ListView();
    return saveList(aFileName, lv, ListKind::Transactions, options.firstRowColumnNames,
                    [&](int index, const StatementItem& it) {
                        TParsedTransaction* t = it.transaction.get();
                        if (options.fixReferences && !t->Reference().isEmpty() &&
                            !t->Reference().startsWith(QLatin1Char('R'))) {
                            // The transaction itself changes, so the list shows it
                            // too and a second conversion adds no second "R".
                            t->SetReference(QLatin1Char('R') + t->Reference());
                            presenter.FillTransactionListItem(*lv, index);
                        }
                    });
}

bool SaveCSVFileCategories(const QString& aFileName, const CsvOptions& options)
{
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    if (presenter.IsReading()) return false;
    return saveList(aFileName, presenter.ListViewCategories(), ListKind::Categories,
                    options.firstRowColumnNames, [](int, const StatementItem&) {});
}

bool SaveCSVFileMemorized(const QString& aFileName, const CsvOptions& options)
{
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    if (presenter.IsReading()) return false;
    return saveList(aFileName, presenter.ListViewMemorized(), ListKind::Memorized,
                    options.firstRowColumnNames, [](int, const StatementItem&) {});
}

bool SaveCSVMintFile(const QString& aFileName)
{
    if (GetParsedFilePresenter().IsReading()) return false;
    const QString sep(currentSeparator());
    // The service reads "." decimals and "," grouping whatever the locale;
    // the scope restores the settings, also after an error.
    platform::FormatSettings fs = platform::formatSettings();
    fs.decimalSeparator = QLatin1Char('.');
    fs.thousandSeparator = QLatin1Char(',');
    const platform::ScopedFormatSettings scoped(fs);

    QStringList header{QStringLiteral("Date"),
                       QStringLiteral("Description"),
                       QStringLiteral("Original Description"),
                       QStringLiteral("Amount"),
                       QStringLiteral("Transaction Type"),
                       QStringLiteral("Category"),
                       QStringLiteral("Account Name"),
                       QStringLiteral("Labels"),
                       QStringLiteral("Notes")};
    QStringList lines{JoinStrings(sep, header, PrepareCSVField)};
    forEachChecked(GetParsedFilePresenter().ListView(), false, [&](int, const StatementItem& it) {
        const TParsedTransaction& t = *it.transaction;
        QString description = platform::trim(t.Payee());
        if (description.isEmpty()) description = platform::trim(t.Memo());
        if (description.isEmpty()) description = t.RawCategory();
        const QStringList cells{
            dateOrEmpty(t.Date(), QStringLiteral("m/dd/yyyy")),
            description,
            description,
            platform::formatFloat(QStringLiteral("0.00;-0.00"), std::fabs(t.Amount())),
            t.Amount() > 0 ? QStringLiteral("credit") : QStringLiteral("debit"),
            t.RawJustCategory(),
            t.AccountName(),
            t.RawClass(),
            t.Memo()};
        lines.append(JoinStrings(sep, cells, PrepareCSVField));
    });
    if (!saveLines(aFileName, lines)) return false;
    GetParsedFilePresenter().SetStatusBar(QStringLiteral("CSV Mint file is saved"));
    ShowMessageBox(QStringLiteral("The CSV file is saved. Copy it to the computer that runs your "
                                  "personal-finance program and import it there through its File, "
                                  "Import menu and the CSV import of the web service."),
                   platform::MbInformationOk);
    return true;
}

bool SaveXLSFile(const QString& aFileName, const CsvOptions& options)
{
    TParsedFilePresenter& presenter = GetParsedFilePresenter();
    if (presenter.IsReading()) return false;
    try {
        // The save replaces the old file in one step, so it is not deleted
        // first: a failed save keeps it.
        TWorkbook book;
        book.NewFile(1);
        int row = 1;
        QStringList cells;
        if (options.firstRowColumnNames) {
            presenter.PopulateHeaderOrRow(cells, nullptr);
            for (int c = 0; c < cells.size(); ++c) book.SetCellValue(row, c + 1, cells.at(c));
            ++row;
        }
        if (StatementList* lv = presenter.ListView()) {
            for (int pos = 0; pos < lv->count(); ++pos, ++row) {
                const StatementItem& it = lv->item(lv->displayIndex(pos));
                if (!it.checked || !it.transaction) continue;
                presenter.PopulateHeaderOrRow(cells, it.transaction.get());
                for (int c = 0; c < cells.size(); ++c) book.SetCellValue(row, c + 1, cells.at(c));
            }
        }
        book.Save(aFileName);
        return true;
    } catch (const Error&) {
        platform::uiServices().messageBox(presenterTexts().cannotSaveFile, AppTitle(),
                                          platform::MbOk);
        return false;
    }
}

void SetCSVCleanMode(bool clean)
{
    cleanMode = clean;
}

bool CSVCleanMode()
{
    return cleanMode;
}

QString PrepareCSVField(const QString& s)
{
    return prepareField(s, currentSeparator(), cleanMode);
}

}  // namespace ledgrove
