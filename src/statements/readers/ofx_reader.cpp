#include "statements/readers/ofx_reader.h"

#include <QList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/error.h"
#include "platform/format_settings.h"
#include "platform/legacy_text.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "statements/model/parsed_account.h"
#include "statements/model/parsed_transaction.h"
#include "statements/model/security_registry.h"
#include "statements/readers/load_progress.h"
#include "statements/readers/ofx_tokenizer.h"
#include "statements/readers/statement_file_name.h"
#include "statements/readers/text_table.h"
#include "statements/text/amount_parsing.h"

namespace ledgrove {

namespace {

// Substring tests against this text decide what counts as an investment
// record, so partial names such as BUY count too.
const QString kInvestmentRecordNames = QStringLiteral(
    "BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
    "MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,"
    "TRANSFER");

enum class Tag : std::uint8_t {
    Other,
    Root,
    RootEnd,
    // The end of an element that holds statement responses: it ends one
    // left open inside it, as SGML's end tags do.
    EnclosingEnd,
    SecList,
    SecListEnd,
    SecInfo,
    SecInfoEnd,
    // The end of an element that holds a security's SECINFO.
    SecHolderEnd,
    SecId,
    SecName,
    Ticker,
    UniqueId,
    UniqueIdType,
    StmtRs,
    CcStmtRs,
    InvStmtRs,
    StmtRsEnd,
    CcStmtRsEnd,
    InvStmtRsEnd,
    AcctId,
    CcAcctTo,
    CcAcctToEnd,
    TransferTo,
    TransferToEnd,
    BankId,
    BranchId,
    IntuBid,
    Org,
    Fid,
    AcctType,
    DtStartEnd,
    CurDef,
    LedgerBal,
    LedgerBalOver,
    BalAmt,
    RecordField,
    // The end of a list of records: it ends one left open inside it.
    RecordListEnd,
};

// Texts collected while a record is open; TRNAMT and TOTAL share one.
enum Field : int {
    FType,
    FPosted,
    FUser,
    FSettle,
    FTrade,
    FAmount,
    FId,
    FName,
    FMemo,
    FCheckNum,
    FSecurityId,
    FSecurityType,
    FUnits,
    FUnitPrice,
    FMarkup,
    FCommission,
    FOptSellType,
    FOptBuyType,
    FFees,
    FieldCount,
};
static_assert(FieldCount <= 32, "record fields are flagged in 32 bits");

// How a tag is processed: most tags change nothing, or only set a text of
// the open record.
enum class TagPath : std::uint8_t { Inert, RecordText, General };

struct TagInfo {
    Tag id = Tag::Other;
    int field = -1;
    bool recordStart = false;
    bool recordEnd = false;
    TagPath path = TagPath::General;
};

struct KnownTag {
    const char16_t* name;
    Tag id;
    int field;
};

constexpr KnownTag kKnownTags[] = {
    {u"<OFX>", Tag::Root, -1},
    {u"<OFC>", Tag::Root, -1},
    {u"</OFX>", Tag::RootEnd, -1},
    {u"</OFC>", Tag::RootEnd, -1},
    {u"</BANKMSGSRSV1>", Tag::EnclosingEnd, -1},
    {u"</CREDITCARDMSGSRSV1>", Tag::EnclosingEnd, -1},
    {u"</INVSTMTMSGSRSV1>", Tag::EnclosingEnd, -1},
    {u"</STMTTRNRS>", Tag::EnclosingEnd, -1},
    {u"</CCSTMTTRNRS>", Tag::EnclosingEnd, -1},
    {u"</INVSTMTTRNRS>", Tag::EnclosingEnd, -1},
    {u"</ACCTSTMT>", Tag::EnclosingEnd, -1},
    {u"<SECLIST>", Tag::SecList, -1},
    {u"</SECLIST>", Tag::SecListEnd, -1},
    {u"<SECINFO>", Tag::SecInfo, -1},
    {u"</SECINFO>", Tag::SecInfoEnd, -1},
    {u"</STOCKINFO>", Tag::SecHolderEnd, -1},
    {u"</MFINFO>", Tag::SecHolderEnd, -1},
    {u"</OPTINFO>", Tag::SecHolderEnd, -1},
    {u"</DEBTINFO>", Tag::SecHolderEnd, -1},
    {u"</OTHERINFO>", Tag::SecHolderEnd, -1},
    {u"<SECID>", Tag::SecId, -1},
    {u"<SECNAME>", Tag::SecName, -1},
    {u"<TICKER>", Tag::Ticker, -1},
    {u"<UNIQUEID>", Tag::UniqueId, FSecurityId},
    {u"<UNIQUEIDTYPE>", Tag::UniqueIdType, FSecurityType},
    {u"<STMTRS>", Tag::StmtRs, -1},
    {u"<CCSTMTRS>", Tag::CcStmtRs, -1},
    {u"<INVSTMTRS>", Tag::InvStmtRs, -1},
    {u"</STMTRS>", Tag::StmtRsEnd, -1},
    {u"</CCSTMTRS>", Tag::CcStmtRsEnd, -1},
    {u"</INVSTMTRS>", Tag::InvStmtRsEnd, -1},
    {u"<ACCTID>", Tag::AcctId, -1},
    {u"<CCACCTTO>", Tag::CcAcctTo, -1},
    {u"</CCACCTTO>", Tag::CcAcctToEnd, -1},
    {u"<BANKACCTTO>", Tag::TransferTo, -1},
    {u"</BANKACCTTO>", Tag::TransferToEnd, -1},
    {u"<ACCTTO>", Tag::TransferTo, -1},
    {u"</ACCTTO>", Tag::TransferToEnd, -1},
    {u"<BANKID>", Tag::BankId, -1},
    {u"<BRANCHID>", Tag::BranchId, -1},
    {u"<INTU.BID>", Tag::IntuBid, -1},
    {u"<ORG>", Tag::Org, -1},
    {u"<FID>", Tag::Fid, -1},
    {u"<ACCTTYPE>", Tag::AcctType, -1},
    {u"<DTSTART>", Tag::DtStartEnd, -1},
    {u"<DTEND>", Tag::DtStartEnd, -1},
    {u"<CURDEF>", Tag::CurDef, -1},
    {u"<LEDGERBAL>", Tag::LedgerBal, -1},
    {u"<AVAILBAL>", Tag::LedgerBalOver, -1},
    {u"</LEDGERBAL>", Tag::LedgerBalOver, -1},
    {u"<BALAMT>", Tag::BalAmt, -1},
    {u"<TRNTYPE>", Tag::RecordField, FType},
    {u"<DTPOSTED>", Tag::RecordField, FPosted},
    {u"<DTUSER>", Tag::RecordField, FUser},
    {u"<DTSETTLE>", Tag::RecordField, FSettle},
    {u"<DTTRADE>", Tag::RecordField, FTrade},
    {u"<TRNAMT>", Tag::RecordField, FAmount},
    {u"<TOTAL>", Tag::RecordField, FAmount},
    {u"<FITID>", Tag::RecordField, FId},
    {u"<NAME>", Tag::RecordField, FName},
    {u"<MEMO>", Tag::RecordField, FMemo},
    {u"<CHECKNUM>", Tag::RecordField, FCheckNum},
    {u"<UNITS>", Tag::RecordField, FUnits},
    {u"<UNITPRICE>", Tag::RecordField, FUnitPrice},
    {u"<MARKUP>", Tag::RecordField, FMarkup},
    {u"<COMMISSION>", Tag::RecordField, FCommission},
    {u"<OPTSELLTYPE>", Tag::RecordField, FOptSellType},
    {u"<OPTBUYTYPE>", Tag::RecordField, FOptBuyType},
    {u"<FEES>", Tag::RecordField, FFees},
    {u"</BANKTRANLIST>", Tag::RecordListEnd, -1},
    {u"</INVTRANLIST>", Tag::RecordListEnd, -1},
};

bool inInvestmentNames(QStringView name)
{
    return !name.isEmpty() && kInvestmentRecordNames.contains(name);
}

// The text from the 1-based position `index` on, at most `count` characters,
// clamped to the text like platform::copy, but as a view so nothing is allocated.
QStringView copyView(QStringView s, qsizetype index, qsizetype count)
{
    if (index < 1) index = 1;
    if (count <= 0 || index > s.size()) return {};
    return s.mid(index - 1, std::min(count, s.size() - index + 1));
}

TagInfo classify(QStringView tag)
{
    TagInfo info;
    for (const KnownTag& k : kKnownTags) {
        if (tag == QStringView(k.name)) {
            info.id = k.id;
            info.field = k.field;
            break;
        }
    }
    const qsizetype len = tag.size();
    // The text between "<" and ">" of an opening tag.
    const bool opening = !tag.startsWith(u"</");
    info.recordStart =
        tag == u"<STMTTRN>" || (opening && inInvestmentNames(copyView(tag, 2, len - 2)));
    // From the third character to the one before the last: a closing tag's name.
    info.recordEnd = tag == u"</STMTTRN>" || inInvestmentNames(copyView(tag, 3, len - 3)) ||
                     info.id == Tag::RecordListEnd;
    if (!info.recordStart && !info.recordEnd) {
        if (info.id == Tag::Other && info.field < 0)
            info.path = TagPath::Inert;
        else if (info.id == Tag::RecordField)
            info.path = TagPath::RecordText;
    }
    return info;
}

// What each tag means, looked up by the tag's text without building a
// string: the known tags from the start, others as they are met (up to a
// bound, so that a file of endless distinct tags cannot grow it forever).
class TagTable {
public:
    TagTable()
    {
        slots_.resize(256);
        for (const KnownTag& k : kKnownTags) find(QStringView(k.name));
        last_ = -1;
    }

    TagInfo find(QStringView tag)
    {
        // Records repeat the same tags in the same order: the tag that came
        // after the last one the time before is tried first, without a hash.
        if (last_ >= 0) {
            const std::int32_t guess = slots_[std::size_t(last_)].next;
            if (guess >= 0 && sameKey(slots_[std::size_t(guess)].key, tag)) {
                last_ = guess;
                return slots_[std::size_t(guess)].info;
            }
        }
        return lookup(tag);
    }

private:
    TagInfo lookup(QStringView tag)
    {
        const std::size_t h = hashText(tag);
        std::size_t mask = slots_.size() - 1;
        for (std::size_t i = h & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.used) break;
            if (slot.hash == h && sameKey(slot.key, tag)) return follow(std::int32_t(i));
        }
        const TagInfo info = classify(tag);
        if (used_ >= kMaxTags) {
            last_ = -1;
            return info;
        }
        if ((used_ + 1) * 2 > slots_.size()) grow();
        mask = slots_.size() - 1;
        std::size_t i = h & mask;
        while (slots_[i].used) i = (i + 1) & mask;
        slots_[i] = Slot{tag.toString(), info, h, -1, true};
        ++used_;
        return follow(std::int32_t(i));
    }

    struct Slot {
        QString key;
        TagInfo info;
        std::size_t hash = 0;
        std::int32_t next = -1;  // the slot of the tag that followed this one
        bool used = false;
    };

    // Tags are a few characters long: compared inline, four at a time.
    static bool sameKey(const QString& key, QStringView tag)
    {
        qsizetype n = tag.size();
        if (key.size() != n) return false;
        const char16_t* a = reinterpret_cast<const char16_t*>(key.constData());
        const char16_t* b = tag.utf16();
        for (; n >= 4; a += 4, b += 4, n -= 4) {
            std::uint64_t x, y;
            std::memcpy(&x, a, sizeof x);
            std::memcpy(&y, b, sizeof y);
            if (x != y) return false;
        }
        for (; n > 0; ++a, ++b, --n)
            if (*a != *b) return false;
        return true;
    }

    // Notes `slot` as the successor of the last tag and makes it the last.
    TagInfo follow(std::int32_t slot)
    {
        if (last_ >= 0) slots_[std::size_t(last_)].next = slot;
        last_ = slot;
        return slots_[std::size_t(slot)].info;
    }
    static constexpr std::size_t kMaxTags = 4096;

    // Successor links point at old places, so they are forgotten.
    void grow()
    {
        for (Slot& slot : slots_) slot.next = -1;
        last_ = -1;
        doubleSlots(slots_);
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
    std::int32_t last_ = -1;  // the slot of the last tag looked up
};

// Names and memos decode "&amp;" in any letter case, and no other entity.
QString decodedText(QStringView v)
{
    return platform::replaceText(v.toString(), QStringLiteral("&amp;"), QStringLiteral("&"),
                                 {/*all=*/true, /*ignoreCase=*/true});
}

bool containsUnit(QStringView v, char16_t c)
{
    // A short value: a plain loop is cheaper than the general search.
    return std::find(v.utf16(), v.utf16() + v.size(), c) != v.utf16() + v.size();
}

// A ledger balance as the user's locale converts it later. OFX allows a
// decimal comma; without a dot that comma is the decimal point.
QString localBalanceText(QStringView view)
{
    QString v = view.toString();
    if (!v.contains(QLatin1Char('.'))) {
        const qsizetype comma = v.indexOf(QLatin1Char(','));
        if (comma >= 0) v[comma] = QLatin1Char('.');
    }
    const QChar dec = platform::formatSettings().decimalSeparator;
    if (dec != QLatin1Char('.')) {
        const qsizetype dot = v.indexOf(QLatin1Char('.'));
        if (dot >= 0) v.replace(dot, 1, QString(dec));
    }
    return v;
}

// A decimal integer read from a fixed slice of a date text; 0 when the slice
// is missing or no number.
int datePart(QStringView s, qsizetype index, qsizetype count)
{
    if (index >= s.size()) return 0;
    const QStringView part = s.mid(index, count);
    int v = 0;
    for (QChar c : part) {
        if (!platform::isDigit(c)) return platform::strToIntDef(part.toString(), 0);
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// The same for a text known to hold only ASCII digits.
int digitsPart(const char16_t* s, qsizetype size, qsizetype index, qsizetype count)
{
    int v = 0;
    for (qsizetype i = index; i < index + count && i < size; ++i) v = v * 10 + (s[i] - u'0');
    return v;
}

// Milliseconds of a fraction text such as ".123"; -1 when out of range.
int fractionMillis(QStringView frac)
{
    bool digitsOnly = true;
    for (qsizetype i = 1; i < frac.size(); ++i) {
        if (!platform::isDigit(frac.at(i))) {
            digitsOnly = false;
            break;
        }
    }
    if (digitsOnly) {
        int ms = 0;
        for (qsizetype i = 1; i < 4; ++i)
            ms = ms * 10 + (i < frac.size() ? frac.at(i).unicode() - u'0' : 0);
        return ms;
    }
    // OFX writes the fraction with a dot whatever the user's locale.
    const std::optional<double> v = platform::tryStrToFloat(frac.toString(), QLatin1Char('.'));
    if (!v) return 0;
    const double ms = std::trunc(*v * 1000);
    return ms >= 0 && ms <= 999 ? int(ms) : -1;
}

// An OFX date-time text; see TOFXParser::OFXStrToDate.
platform::DateTime ofxDate(QStringView text)
{
    // One pass finds the zone's "[", the first "." before it and whether
    // anything before that "." is not a digit.
    qsizetype dot = -1;
    bool digits = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'[') {
            text.truncate(i);
            break;
        }
        if (c == u'.' && dot < 0) dot = i;
        if (dot < 0 && (c < u'0' || c > u'9')) digits = false;
    }
    int msec = 0;
    if (dot >= 0) {
        msec = fractionMillis(text.mid(dot));
        text.truncate(dot);
        if (msec < 0) return 0;
    }
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    const auto part = [&](qsizetype index, qsizetype count) {
        return digits ? digitsPart(d, n, index, count) : datePart(text, index, count);
    };
    const auto date = platform::tryEncodeDate(part(0, 4), part(4, 2), part(6, 2));
    const auto time = platform::tryEncodeTime(part(8, 2), part(10, 2), part(12, 2), msec);
    if (!date || !time) return 0;
    // Day counts before the epoch carry the time of day away from zero.
    return *date >= 0 ? *date + *time : *date - *time;
}

// The working state of one read.
class OfxRead {
public:
    OfxRead(const QString& filename, const TLoadCallback& load, const TImportItemCallback& view)
        : fileName_(statementFileName(filename)), progress_(load), view_(view)
    {
    }

    std::int32_t run(platform::LineSource& lines, ReadOutcome* outcome);
    bool statementBegun() const { return statementBegun_; }

private:
    bool process(QStringView tag, QStringView value, bool cdata);
    void endStatement();
    void emitSecurity();
    // Ends a security whose end tag was left out.
    void closeSecurity();
    // Text read after the root's end.
    void afterRoot(QStringView tag, QStringView value);
    void completeRecord();
    void clearRecordTexts();
    void setRecordText(int field, QStringView v);
    // A record's text as read; names and memos outside CDATA decode "&amp;".
    void setRecordField(int field, QStringView value, bool cdata);
    static std::uint32_t fieldBit(int field) { return std::uint32_t(1) << field; }
    bool hasRecordText(int field) const { return (present_ & fieldBit(field)) != 0; }
    QStringView recordText(int field) const
    {
        if (!hasRecordText(field)) return {};
        const Slice& f = record_[std::size_t(field)];
        return QStringView(recordTexts_.data() + f.begin, f.size);
    }
    QString recordString(int field) const { return recordText(field).toString(); }
    platform::DateTime recordDate(int field) const;
    double recordAmount(int field);
    const QString& sharedType(QStringView type);
    void afterPass();
    void finish();
    ReadOutcome endOfText(const OfxTokenizer& tokens);

    QString fileName_;
    LoadProgress progress_;
    const TImportItemCallback& view_;

    QList<TParsedAccount*> accounts_;  // this file's accounts, not owned
    TParsedAccount* current_ = nullptr;
    std::int32_t count_ = 0;

    bool statementOpen_ = false;
    bool statementBegun_ = false;  // a statement's start tag, at any point
    // The document's root ("<OFX>" or "<OFC>") is open until its end tag;
    // a text that ends before that is cut short.
    bool rootOpen_ = true;
    // Which root is open: the one the text starts with, until a root tag
    // inside the text opens another.
    const OfxTokenizer* tokens_ = nullptr;
    std::optional<bool> reopenedOfc_;
    QString valueAfterRoot_;  // the last value read after the root's end
    QString paddedTag_;       // a tag with blanks before its ">", without them
    bool inCardTransfer_ = false;
    bool inTransferTo_ = false;
    bool inLedgerBalance_ = false;
    bool recordOpen_ = false;
    QString recordAction_;
    // The open record's texts, as slices of one buffer that keeps its
    // storage from record to record; a later value of a field replaces it.
    struct Slice {
        qsizetype begin = 0;
        qsizetype size = 0;
    };
    std::u16string recordTexts_;
    std::array<Slice, FieldCount> record_{};
    std::uint32_t present_ = 0;  // the fields with a text that is not empty
    QString amountText_;         // reused for the amount parser, which takes a string
    SharedTexts payees_;
    SharedTexts memos_;
    QString lastType_;
    bool inSecurityList_ = false;
    // Between <SECINFO> and its end a security is open. After its end, the
    // texts of its holder (an option's underlying) belong to no security;
    // a list without SECINFO takes them wherever they stand.
    enum class Security : std::uint8_t { Loose, Open, Closed };
    Security security_ = Security::Loose;
    QString secId_, secIdType_, secName_, secTicker_;

    TagTable tags_;
    bool withSecurities_ = false;  // a kept record carries a security id
};

void OfxRead::emitSecurity()
{
    if (!secId_.isEmpty()) RegisterOFXSecurity(secId_, secIdType_, secName_, secTicker_);
    secId_.clear();
    secIdType_.clear();
    secName_.clear();
    secTicker_.clear();
}

void OfxRead::closeSecurity()
{
    if (security_ != Security::Open) return;
    emitSecurity();
    security_ = Security::Closed;
}

void OfxRead::clearRecordTexts()
{
    recordTexts_.clear();
    present_ = 0;
}

void OfxRead::setRecordText(int field, QStringView v)
{
    if (v.isEmpty()) {
        present_ &= ~fieldBit(field);
        return;
    }
    present_ |= fieldBit(field);
    record_[std::size_t(field)] = Slice{qsizetype(recordTexts_.size()), v.size()};
    recordTexts_.append(v.utf16(), std::size_t(v.size()));
}

platform::DateTime OfxRead::recordDate(int field) const
{
    return ofxDate(recordText(field));
}

double OfxRead::recordAmount(int field)
{
    platform::assignReusing(amountText_, recordText(field));
    return StrToAmount(amountText_);
}

// Nearly every record has one of a few types: the records share the text of
// the last one, so each record does not allocate its own.
const QString& OfxRead::sharedType(QStringView type)
{
    if (lastType_ != type) lastType_ = type.toString();
    return lastType_;
}

void OfxRead::endStatement()
{
    if (recordOpen_) completeRecord();
    recordOpen_ = false;
    statementOpen_ = false;
    inCardTransfer_ = false;
    inTransferTo_ = false;
    if (current_ && !current_->HasTransactions()) {
        accounts_.removeAll(current_);
        delete current_;
        current_ = nullptr;
    }
}

void OfxRead::completeRecord()
{
    inTransferTo_ = false;
    // A record is kept only when one of its texts gives a value; the
    // security type alone does not.
    const bool any = !recordAction_.isEmpty() || (present_ & ~fieldBit(FSecurityType)) != 0;
    if (!any || !current_) {
        clearRecordTexts();
        return;
    }
    // Owned by its account until it is handed over.
    auto* t = new TParsedTransaction(current_);
    const int dateField = hasRecordText(FPosted)   ? FPosted
                          : hasRecordText(FUser)   ? FUser
                          : hasRecordText(FSettle) ? FSettle
                                                   : FTrade;
    if (hasRecordText(dateField)) t->SetDate(recordDate(dateField));
    const platform::DateTime date = t->Date();
    t->SetInitiatedDate(hasRecordText(FUser) ? recordDate(FUser) : date);
    t->SetSettleDate(hasRecordText(FSettle) ? recordDate(FSettle) : date);
    t->SetTradeDate(hasRecordText(FTrade) ? recordDate(FTrade) : date);
    if (hasRecordText(FOptSellType)) t->SetOptionSellType(recordString(FOptSellType));
    if (hasRecordText(FOptBuyType)) t->SetOptionBuyType(recordString(FOptBuyType));
    if (hasRecordText(FAmount)) {
        const double v = recordAmount(FAmount);
        if (v > 0)
            t->SetAmountIn(v);
        else
            t->SetAmountOut(0.0 - v);  // never a negative zero
    }
    if (hasRecordText(FMemo)) t->SetMemo(memos_.share(recordText(FMemo)));
    if (hasRecordText(FName)) t->SetPayee(payees_.share(recordText(FName)));
    if (hasRecordText(FCheckNum)) t->SetCheckNum(recordString(FCheckNum));
    if (hasRecordText(FId)) t->SetReference(recordString(FId));
    if (!recordAction_.isEmpty()) t->SetInvestmentAction(recordAction_);
    if (hasRecordText(FType)) t->SetTransType(sharedType(recordText(FType)));
    if (hasRecordText(FSecurityId)) {
        withSecurities_ = true;
        t->SetSecurityID(recordString(FSecurityId));
        t->SetSecurityType(recordString(FSecurityType));
    }
    if (hasRecordText(FUnitPrice)) t->SetPrice(recordAmount(FUnitPrice));
    if (hasRecordText(FCommission)) t->SetCommission(recordAmount(FCommission));
    if (hasRecordText(FUnits)) t->SetQuantity(recordAmount(FUnits));
    if (hasRecordText(FFees)) t->SetFees(recordAmount(FFees));
    if (hasRecordText(FMarkup)) t->SetMarkup(recordAmount(FMarkup));
    ++count_;
    t->SetRow(count_);
    clearRecordTexts();
}

bool OfxRead::process(QStringView tag, QStringView value, bool cdata)
{
    // XML allows blanks before the ">" ("</CCSTMTRS >").
    if (tag.size() > 2 && tag.back() == u'>' && ofx_scan::isBlank(tag[tag.size() - 2])) {
        qsizetype end = tag.size() - 2;
        while (end > 1 && ofx_scan::isBlank(tag[end - 1])) --end;
        paddedTag_ = tag.left(end).toString() + QLatin1Char('>');
        tag = paddedTag_;
    }
    const TagInfo ti = tags_.find(tag);
    // What the general way below does for these tags, without its tests.
    switch (ti.path) {
        case TagPath::Inert:
            return false;
        case TagPath::RecordText:
            if (statementOpen_ && current_ && recordOpen_) setRecordField(ti.field, value, cdata);
            return false;
        case TagPath::General:
            break;
    }

    // Security list, inside or outside statements.
    switch (ti.id) {
        case Tag::SecList:
            inSecurityList_ = true;
            security_ = Security::Loose;
            secId_.clear();
            secIdType_.clear();
            secName_.clear();
            secTicker_.clear();
            break;
        case Tag::SecInfo:
            // A security left open ends where the next one starts.
            if (security_ == Security::Open) emitSecurity();
            security_ = Security::Open;
            break;
        case Tag::SecInfoEnd:
            emitSecurity();
            security_ = Security::Closed;
            break;
        case Tag::SecHolderEnd:
            closeSecurity();
            break;
        case Tag::SecId:
            // A security has one id; a second one (an option's underlying)
            // stands after the security's end.
            if (!secId_.isEmpty()) closeSecurity();
            break;
        case Tag::SecListEnd:
            inSecurityList_ = false;
            security_ = Security::Loose;
            emitSecurity();
            break;
        default:
            if (inSecurityList_ && security_ != Security::Closed) {
                if (ti.id == Tag::UniqueId)
                    secId_ = value.toString();
                else if (ti.id == Tag::UniqueIdType)
                    secIdType_ = value.toString();
                else if (ti.id == Tag::SecName)
                    secName_ = value.toString();
                else if (ti.id == Tag::Ticker)
                    secTicker_ = value.toString();
            }
            break;
    }

    switch (ti.id) {
        case Tag::Root:
            rootOpen_ = true;
            reopenedOfc_ = tag == u"<OFC>";
            return false;
        case Tag::RootEnd:
            // The end of the other root is no end of this one.
            if (!rootOpen_ || reopenedOfc_.value_or(tokens_->ofcRoot()) != (tag == u"</OFC>"))
                return false;
            rootOpen_ = false;
            if (inSecurityList_) {
                inSecurityList_ = false;
                security_ = Security::Loose;
                emitSecurity();
            }
            [[fallthrough]];
        case Tag::EnclosingEnd:
            if (statementOpen_) endStatement();
            inLedgerBalance_ = false;
            return false;
        default:
            break;
    }
    // Statement start and end.
    if (ti.id == Tag::StmtRs || ti.id == Tag::CcStmtRs || ti.id == Tag::InvStmtRs) {
        inLedgerBalance_ = false;
        if (statementOpen_) {
            endStatement();
            return true;  // the next step starts the new statement
        }
        statementOpen_ = true;
        statementBegun_ = true;
        current_ = new TParsedAccount(fileName_);
        accounts_.append(current_);
        if (ti.id == Tag::StmtRs) {
            current_->SetAccountType(1);
            current_->SetAccountRawType(QStringLiteral("Bank"));
        } else if (ti.id == Tag::CcStmtRs) {
            current_->SetAccountType(2);
            current_->SetAccountRawType(QStringLiteral("Credit Card"));
        } else {
            current_->SetAccountType(4);
            current_->SetAccountRawType(QStringLiteral("Investment"));
        }
        return false;
    }
    if (ti.id == Tag::StmtRsEnd || ti.id == Tag::CcStmtRsEnd || ti.id == Tag::InvStmtRsEnd) {
        if (statementOpen_) {
            endStatement();
        } else if (current_) {
            statementOpen_ = true;
            inCardTransfer_ = false;
        }
        inLedgerBalance_ = false;
        return false;
    }
    if (!statementOpen_ || !current_) return false;

    // Account tags. Inside a transfer's destination block they describe the
    // other account and must not replace this statement's own.
    bool accountTag = true;
    switch (ti.id) {
        case Tag::AcctId:
            if (inTransferTo_) break;
            if (!inCardTransfer_) {
                current_->SetAccountID(value.toString());
            } else if (current_->SubAccountID().isEmpty()) {
                current_->SetSubAccountID(value.toString());
            } else if (current_->SubAccountID() != value) {
                auto* copy = new TParsedAccount(fileName_);
                accounts_.append(copy);
                copy->SetAccountID(current_->AccountID());
                copy->SetAccountName(current_->AccountName());
                copy->SetAccountRawType(current_->AccountRawType());
                copy->SetAccountType(current_->AccountType());
                copy->SetCurrency(current_->Currency());
                copy->SetBankID(current_->BankID());
                copy->SetBranchID(current_->BranchID());
                copy->SetIntuBID(current_->IntuBID());
                copy->SetSubAccountID(value.toString());
                current_ = copy;
            }
            break;
        case Tag::CcAcctTo:
            inCardTransfer_ = true;
            break;
        case Tag::CcAcctToEnd:
            inCardTransfer_ = false;
            break;
        case Tag::TransferTo:
            inTransferTo_ = true;
            break;
        case Tag::TransferToEnd:
            inTransferTo_ = false;
            break;
        case Tag::BankId:
            if (!inTransferTo_) current_->SetBankID(value.toString());
            break;
        case Tag::BranchId:
            if (!inTransferTo_) current_->SetBranchID(value.toString());
            break;
        case Tag::IntuBid:
            if (!inTransferTo_) current_->SetIntuBID(value.toString());
            break;
        case Tag::Org:
            if (!inTransferTo_) current_->SetFinancialOrganization(value.toString());
            break;
        case Tag::Fid:
            if (!inTransferTo_) current_->SetFinancialOrganizationID(value.toString());
            break;
        case Tag::AcctType:
            if (!inTransferTo_) {
                const QString text = value.toString();
                current_->SetAccountName(text);
                current_->SetAccountRawType(text);
                current_->SetAccountType(TParsedAccount::GetAccountType(text));
            }
            break;
        case Tag::DtStartEnd:
            break;
        case Tag::CurDef:
            if (!inTransferTo_) current_->SetCurrency(value.toString());
            break;
        case Tag::LedgerBal:
            inLedgerBalance_ = true;
            break;
        case Tag::LedgerBalOver:
            inLedgerBalance_ = false;
            break;
        case Tag::BalAmt:
            if (inLedgerBalance_)
                current_->SetRawBalance(localBalanceText(value));
            else
                accountTag = false;
            break;
        default:
            accountTag = false;
            break;
    }
    if (accountTag) return false;

    // Records.
    if (ti.recordStart) {
        if (recordOpen_) {
            completeRecord();
            recordOpen_ = false;
            return true;  // the next step opens the new record
        }
        recordOpen_ = true;
        recordAction_ =
            tag == u"<STMTTRN>" ? QString() : copyView(tag, 2, tag.size() - 2).toString();
        clearRecordTexts();
    } else if (ti.recordEnd) {
        if (recordOpen_) {
            completeRecord();
            recordOpen_ = false;
        }
    }
    if (recordOpen_ && ti.field >= 0) setRecordField(ti.field, value, cdata);
    return false;
}

void OfxRead::setRecordField(int field, QStringView value, bool cdata)
{
    if ((field == FName || field == FMemo) && !cdata && containsUnit(value, u'&'))
        setRecordText(field, decodedText(value));
    else
        setRecordText(field, value);
}

void OfxRead::afterPass()
{
    const QList<TParsedAccount*> accounts = accounts_;
    for (TParsedAccount* account : accounts) {
        // Newest first when the first record is later than the last; a
        // record without a date tells nothing of the order.
        const QList<TParsedTransaction*>& list = account->Transactions();
        const auto dated = [](const TParsedTransaction* t) { return t->Date() != 0; };
        const auto first = std::find_if(list.cbegin(), list.cend(), dated);
        const auto last = std::find_if(list.crbegin(), list.crend(), dated);
        const bool newestFirst = first != list.cend() && (*first)->Date() > (*last)->Date();
        account->ApplyBalance(newestFirst, newestFirst);
        // Only records with a security id take anything from the registry,
        // so a statement without any is not walked for it.
        if (withSecurities_) account->PopulateSecurities();
        // A receiver may free what it is handed, which changes the account's list.
        const QList<TParsedTransaction*> snapshot = account->Transactions();
        for (qsizetype i = 0; i < snapshot.size(); ++i) {
            TParsedTransaction* t = snapshot.at(i);
            t->EnhanceMemo();
            if (view_) view_(TParsedTransaction::Claim(t));
            if (!progress_.step(platform::checkedInt32(i))) break;
        }
    }
}

void OfxRead::finish()
{
    if (current_ && !current_->HasTransactions()) {
        accounts_.removeAll(current_);
        delete current_;
        current_ = nullptr;
    }
}

// Another document's header: the SGML form's "OFXHEADER:" line, the XML
// form's "<?xml" and "<?OFX" lines.
bool beginsHeader(QStringView tag, QStringView value)
{
    return tag.startsWith(u"<?OFX") || tag.startsWith(u"<?XML") || value.contains(u"OFXHEADER:");
}

// The same cut in its first characters: the text ends in a start of one.
bool beginsHeaderCut(QStringView tag, QStringView value)
{
    if (!tag.isEmpty())
        return beginsHeader(tag, {}) || QStringView(u"<?OFX").startsWith(tag) ||
               QStringView(u"<?XML").startsWith(tag);
    return !value.isEmpty() && QStringView(u"OFXHEADER:").startsWith(value);
}

void OfxRead::afterRoot(QStringView tag, QStringView value)
{
    // Concatenated downloads: a header begun after the root's end starts a
    // document that must end like the first.
    if (beginsHeader(tag, value))
        rootOpen_ = true;
    else
        valueAfterRoot_ = value.toString();
}

ReadOutcome OfxRead::endOfText(const OfxTokenizer& tokens)
{
    if (!tokens.started()) return ReadOutcome::NotAStatement;
    // The tag the text ends in, or else the last value, which then runs to
    // the text's end.
    if (!rootOpen_ && beginsHeaderCut(tokens.pendingTag(), valueAfterRoot_))
        return ReadOutcome::EndsEarly;
    // Whatever holds the statements, a download that stops anywhere before
    // the root's end tag is cut: between statements, inside a start tag or
    // in the security list as much as inside a record.
    return rootOpen_ ? ReadOutcome::EndsEarly : ReadOutcome::Whole;
}

std::int32_t OfxRead::run(platform::LineSource& lines, ReadOutcome* outcome)
{
    try {
        progress_.start();
        OfxTokenizer tokens(lines);
        tokens_ = &tokens;
        bool repeat = false;
        bool cancelled = false;
        while (repeat || tokens.hasInput()) {
            if (!progress_.step(count_)) {
                cancelled = true;
                break;
            }
            if (!repeat && !tokens.advance()) continue;
            repeat = process(tokens.tag(), tokens.value(), tokens.valueHasCdata());
            if (!rootOpen_) afterRoot(tokens.tag(), tokens.value());
            if (!repeat) tokens.clearToken();
        }
        if (!cancelled) {
            // The text's last tag never gets a value; a whole end tag needs
            // none.
            const QStringView last = tokens.pendingTag();
            if (last.startsWith(u"</") && last.endsWith(u'>')) process(last, {}, false);
            // A record the text cuts off is dropped: its amount or payee may
            // be cut as well, and its date may be missing.
            if (recordOpen_) {
                clearRecordTexts();
                recordOpen_ = false;
            }
            if (outcome) *outcome = endOfText(tokens);
        }
        // A record still open when a cancel stops reading is completed like
        // one closed by its statement's end.
        if (statementOpen_ && recordOpen_) {
            completeRecord();
            recordOpen_ = false;
        }
        afterPass();
    } catch (...) {
        finish();
        progress_.finish();
        throw;
    }
    finish();
    progress_.finish();
    return count_;
}

}  // namespace

std::int32_t TOFXParser::ParseStrings(const QStringList& list, const QString& filename,
                                      const TLoadCallback& LoadCallback,
                                      const TImportItemCallback& ViewCallback, ReadOutcome* outcome,
                                      bool* statementBegun)
{
    platform::ListLineSource lines(list);
    return ParseLines(lines, filename, LoadCallback, ViewCallback, outcome, statementBegun);
}

std::int32_t TOFXParser::ParseLines(platform::LineSource& lines, const QString& filename,
                                    const TLoadCallback& LoadCallback,
                                    const TImportItemCallback& ViewCallback, ReadOutcome* outcome,
                                    bool* statementBegun)
{
    if (outcome) *outcome = ReadOutcome::Whole;
    if (statementBegun) *statementBegun = false;
    OfxRead read(filename, LoadCallback, ViewCallback);
    const std::int32_t count = read.run(lines, outcome);
    if (statementBegun) *statementBegun = read.statementBegun();
    return count;
}

platform::DateTime TOFXParser::OFXStrToDate(const QString& s)
{
    return ofxDate(s);
}

std::int32_t TOFXParser::ParseFile(const QString& filename, const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback)
{
    QStringList lines;
    try {
        lines = platform::readTextFileLines(filename);
    } catch (const Error&) {
        // An unreadable file reads as one without lines.
    }
    return ParseStrings(lines, filename, LoadCallback, ViewCallback);
}

}  // namespace ledgrove
