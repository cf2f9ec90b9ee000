#include "app/main/csv_output.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// The file and why, so a full disk or a missing folder can be told apart.
void reportSaveFailure(const QString& fileName, const Error& e)
{
    ShowFileFailure(presenterTexts().cannotSaveFile, fileName, e);
}

// Every line ends with CR LF, the last one too; UTF-8 without a byte-order
// mark; the old file stays intact when writing fails.
bool saveBytes(const QString& fileName, const QByteArray& bytes)
{
    try {
        platform::writeFileAtomically(fileName, bytes);
        return true;
    } catch (const Error& e) {
        reportSaveFailure(fileName, e);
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

// What a field needs before it goes out unchanged (outside clean mode).
struct FieldScan {
    bool needQuotes = false;
    bool hasQuote = false;
    bool ascii = true;
};

// The field preparer's rules for one separator, as a class per UTF-16
// unit: every cell of every row passes through them.
class FieldRules {
public:
    enum : std::uint8_t { NonDigit = 1, Special = 2, Quote = 4, NonAscii = 8 };

    explicit FieldRules(QChar sep)
        // Only the Latin-1 range is looked at: the list separator is "," or
        // ";", and line breaks and the quote are ASCII.
        : sep_(sep.unicode() < 256 ? sep.unicode() : u'"')
    {
        for (unsigned u = 0; u < 256; ++u) {
            std::uint8_t c = (u >= '0' && u <= '9') ? 0 : NonDigit;
            if (u == '\n' || u == '\r' || u == sep.unicode()) c |= Special;
            if (u == '"') c |= Quote | Special;
            if (u >= 0x80) c |= NonAscii;
            classes_[u] = c;
        }
    }

    // The classes of every unit of `s`, or-ed. With `copy`, the units are
    // also stored there as bytes (meaningful when all are ASCII).
    unsigned scan(QStringView s, char* copy = nullptr) const
    {
        const char16_t* from = s.utf16();
        const qsizetype n = s.size();
        unsigned all = 0;
        qsizetype i = 0;
#if defined(__SSE2__)
        // Eight units a step with the same classes as the table's; classes
        // and copies are alike when units are looked at twice, so the ends
        // are taken as overlapping steps.
        if (n >= 4) {
            const __m128i quote = _mm_set1_epi16(short(u'"'));
            const __m128i cr = _mm_set1_epi16(short(u'\r'));
            const __m128i lf = _mm_set1_epi16(short(u'\n'));
            const __m128i sep = _mm_set1_epi16(short(sep_));
            const __m128i above = _mm_set1_epi16(short(u'9'));
            const __m128i below = _mm_set1_epi16(short(u'0'));
            const __m128i high = _mm_set1_epi16(short(0xFF80));
            __m128i quotes = _mm_setzero_si128();
            __m128i specials = _mm_setzero_si128();
            __m128i highBits = _mm_setzero_si128();
            __m128i nonDigits = _mm_setzero_si128();
            const auto take = [&](__m128i v) {
                const __m128i q = _mm_cmpeq_epi16(v, quote);
                quotes = _mm_or_si128(quotes, q);
                specials = _mm_or_si128(
                    specials, _mm_or_si128(_mm_or_si128(q, _mm_cmpeq_epi16(v, sep)),
                                           _mm_or_si128(_mm_cmpeq_epi16(v, cr),
                                                        _mm_cmpeq_epi16(v, lf))));
                highBits = _mm_or_si128(highBits, _mm_and_si128(v, high));
                nonDigits = _mm_or_si128(
                    nonDigits, _mm_or_si128(_mm_subs_epu16(v, above), _mm_subs_epu16(below, v)));
            };
            const auto eight = [&](qsizetype at) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + at));
                if (copy)
                    _mm_storel_epi64(reinterpret_cast<__m128i*>(copy + at), _mm_packus_epi16(v, v));
                take(v);
            };
            if (n >= 8) {
                for (; i + 8 <= n; i += 8) eight(i);
                if (i < n) eight(n - 8);
            } else {
                // Four units at each end.
                const __m128i v = _mm_unpacklo_epi64(
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)),
                    _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + n - 4)));
                if (copy) {
                    const __m128i bytes = _mm_packus_epi16(v, v);
                    const std::int32_t first = _mm_cvtsi128_si32(bytes);
                    const std::int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(bytes, 4));
                    std::memcpy(copy, &first, 4);
                    std::memcpy(copy + n - 4, &last, 4);
                }
                take(v);
            }
            i = n;
            const auto any = [](__m128i m) {
                return _mm_movemask_epi8(_mm_cmpeq_epi8(m, _mm_setzero_si128())) != 0xFFFF;
            };
            if (any(quotes)) all |= Quote;
            if (any(specials)) all |= Special;
            if (any(highBits)) all |= NonAscii | NonDigit;
            if (any(nonDigits)) all |= NonDigit;
        }
#endif
        for (; i < n; ++i) {
            const char16_t u = from[i];
            all |= u < 256 ? classes_[u] : unsigned(NonDigit | NonAscii);
            if (copy) copy[i] = char(u);
        }
        return all;
    }

    static FieldScan decide(unsigned classes, qsizetype size)
    {
        FieldScan r;
        r.hasQuote = classes & Quote;
        // Long digit runs (account or check numbers) would otherwise be read
        // as numbers by spreadsheet programs and lose digits.
        r.needQuotes = (classes & Special) || (!(classes & NonDigit) && size > 11);
        r.ascii = !(classes & NonAscii);
        return r;
    }

private:
    char16_t sep_;  // the separator where it counts (quotes are special anyway)
    std::uint8_t classes_[256];
};

QString cleanField(const QString& s, QChar sep)
{
    QString r = s;
    r.replace(QLatin1Char('"'), QLatin1Char('.'));
    r.replace(QLatin1Char('\r'), QLatin1Char(' '));
    r.replace(QLatin1Char('\n'), QLatin1Char(' '));
    r.replace(sep, sep == QLatin1Char('.') ? QLatin1Char(' ') : QLatin1Char('.'));
    return r;
}

// The field preparer with the separator and the mode given. A field that
// needs no change is returned as it is, without a copy.
QString prepareField(const QString& s, QChar sep, bool clean)
{
    if (clean) return cleanField(s, sep);
    // The rules of the last separator are kept: the preparer is called per field.
    static std::optional<FieldRules> rules;
    static QChar rulesSep;
    if (!rules || rulesSep != sep) {
        rules.emplace(sep);
        rulesSep = sep;
    }
    const FieldScan scan = FieldRules::decide(rules->scan(s), s.size());
    if (!scan.needQuotes) return s;
    QString r;
    r.reserve(s.size() + 2 + (scan.hasQuote ? s.count(QLatin1Char('"')) : 0));
    r.append(QLatin1Char('"'));
    for (const QChar c : s) {
        r.append(c);
        if (c == QLatin1Char('"')) r.append(c);
    }
    r.append(QLatin1Char('"'));
    return r;
}

// The bytes of a CSV file as they are made: UTF-8 straight from the cells,
// handed to the file in chunks, so neither lines nor the whole text are
// held as texts.
class CsvBytes {
public:
    CsvBytes(platform::AtomicFile& file, QChar sep)
        : file_(file), sep_(sep), sepUtf8_(QString(sep).toUtf8()), rules_(sep),
          clean_(cleanMode), buffer_(new char[kCapacity])
    {
    }

    // An empty cell.
    void separate()
    {
        if (first_)
            first_ = false;
        else if (sepUtf8_.size() == 1)
            byte(sepUtf8_[0]);
        else
            bytes(sepUtf8_.constData(), size_t(sepUtf8_.size()));
    }

    // A cell as it is (captions).
    void plain(QStringView s)
    {
        separate();
        utf8(s, std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() < 0x80; }));
    }

    // A cell through the field preparer.
    void prepared(QStringView s)
    {
        separate();
        if (clean_) {
            const QString cleaned = cleanField(s.toString(), sep_);
            utf8(cleaned, false);
            return;
        }
        if (s.isEmpty()) return;
        // Copied while looked at; most fields are ASCII and go out as copied.
        const size_t n = size_t(s.size());
        char* p = room(n + 2);
        const unsigned classes = rules_.scan(s, p);
        const FieldScan scan = FieldRules::decide(classes, s.size());
        if (p && scan.ascii && !scan.hasQuote) {
            if (scan.needQuotes) {
                std::memmove(p + 1, p, n);
                p[0] = '"';
                p[n + 1] = '"';
                used_ += n + 2;
            } else {
                used_ += n;
            }
            return;
        }
        if (!scan.needQuotes) {
            utf8(s, scan.ascii);
            return;
        }
        byte('"');
        if (!scan.hasQuote) {
            utf8(s, scan.ascii);
        } else {
            // Each quote doubled: the runs up to and including it, then it again.
            QStringView rest = s;
            for (qsizetype q = rest.indexOf(u'"'); q >= 0; q = rest.indexOf(u'"')) {
                utf8(rest.first(q + 1), scan.ascii);
                byte('"');
                rest = rest.sliced(q + 1);
            }
            utf8(rest, scan.ascii);
        }
        byte('"');
    }

    void endLine()
    {
        byte('\r');
        byte('\n');
        first_ = true;
        if (used_ >= kChunk) flush();
    }

    void flush()
    {
        file_.write(buffer_.get(), qint64(used_));
        used_ = 0;
    }

private:
    // Written out once a line ends past it; the rest is room for the line.
    static constexpr size_t kChunk = size_t(1) << 18;
    static constexpr size_t kCapacity = kChunk * 2;

    char* room(size_t bytes)
    {
        if (used_ + bytes > kCapacity) {
            flush();
            // A cell larger than the buffer goes out on its own.
            if (bytes > kCapacity) return nullptr;
        }
        return buffer_.get() + used_;
    }

    void bytes(const char* data, size_t size)
    {
        if (char* p = room(size)) {
            std::memcpy(p, data, size);
            used_ += size;
        } else {
            file_.write(data, qint64(size));
        }
    }

    void byte(char c)
    {
        if (used_ == kCapacity) flush();
        buffer_[used_++] = c;
    }

    void utf8(QStringView s, bool ascii)
    {
        if (!ascii) {
            const QByteArray encoded = s.toUtf8();
            bytes(encoded.constData(), size_t(encoded.size()));
            return;
        }
        const size_t size = size_t(s.size());
        char* p = room(size);
        if (!p) {
            const QByteArray latin = s.toLatin1();
            file_.write(latin.constData(), qint64(latin.size()));
            return;
        }
        const char16_t* from = s.utf16();
        for (size_t i = 0; i < size; ++i) p[i] = char(from[i]);
        used_ += size;
    }

    platform::AtomicFile& file_;
    QChar sep_;
    QByteArray sepUtf8_;
    FieldRules rules_;
    bool clean_;
    bool first_ = true;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
};

// The header (when asked for) and the checked rows of a list in the order
// shown, the cells made with the presenter's patterns now, as its row
// builders make them. `beforeRow` may change an item's object (and refill
// it) before its row is written. The file is written as the rows are made,
// so no copy of the whole text is held.
template <typename BeforeRow>
bool saveList(const QString& aFileName, StatementList* lv, ListKind kind, bool header,
              BeforeRow beforeRow)
{
    const QChar sep = currentSeparator();
    const int columns = columnCount(kind);
    try {
        platform::AtomicFile file(aFileName);
        CsvBytes out(file, sep);
        if (header) {
            const QStringList captions = headerCaptions(kind);
            for (int c = 0; c < columns; ++c) out.plain(captions.value(c));
            out.endLine();
        }
        const DisplayFormats& f = GetParsedFilePresenter().Formats();
        CellTexts texts;
        forEachChecked(lv, kind == ListKind::Categories, [&](int index, const StatementItem& it) {
            beforeRow(index, it);
            for (int c = 0; c < columns; ++c) {
                // Most columns of a row are empty: no call for those.
                const QStringView cell = texts.cell(kind, it, c, f);
                if (cell.isEmpty())
                    out.separate();
                else
                    out.prepared(cell);
            }
            out.endLine();
        });
        out.flush();
        file.commit();
        return true;
    } catch (const Error& e) {
        reportSaveFailure(aFileName, e);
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
    } catch (const Error& e) {
        reportSaveFailure(aFileName, e);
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
