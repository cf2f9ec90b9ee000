#include "statements/readers/ofx_reader.h"

#include <QHash>
#include <QList>
#include <array>
#include <cmath>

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
    SecList,
    SecListEnd,
    SecInfoEnd,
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

struct TagInfo {
    Tag id = Tag::Other;
    int field = -1;
    bool recordStart = false;
    bool recordEnd = false;
};

const QHash<QString, TagInfo>& knownTags()
{
    static const QHash<QString, TagInfo> tags = [] {
        QHash<QString, TagInfo> t;
        auto add = [&t](const char* name, Tag id, int field = -1) {
            t.insert(QString::fromLatin1(name), TagInfo{id, field, false, false});
        };
        add("<SECLIST>", Tag::SecList);
        add("</SECLIST>", Tag::SecListEnd);
        add("</SECINFO>", Tag::SecInfoEnd);
        add("<SECNAME>", Tag::SecName);
        add("<TICKER>", Tag::Ticker);
        add("<UNIQUEID>", Tag::UniqueId, FSecurityId);
        add("<UNIQUEIDTYPE>", Tag::UniqueIdType, FSecurityType);
        add("<STMTRS>", Tag::StmtRs);
        add("<CCSTMTRS>", Tag::CcStmtRs);
        add("<INVSTMTRS>", Tag::InvStmtRs);
        add("</STMTRS>", Tag::StmtRsEnd);
        add("</CCSTMTRS>", Tag::CcStmtRsEnd);
        add("</INVSTMTRS>", Tag::InvStmtRsEnd);
        add("<ACCTID>", Tag::AcctId);
        add("<CCACCTTO>", Tag::CcAcctTo);
        add("</CCACCTTO>", Tag::CcAcctToEnd);
        add("<BANKACCTTO>", Tag::TransferTo);
        add("</BANKACCTTO>", Tag::TransferToEnd);
        add("<ACCTTO>", Tag::TransferTo);
        add("</ACCTTO>", Tag::TransferToEnd);
        add("<BANKID>", Tag::BankId);
        add("<BRANCHID>", Tag::BranchId);
        add("<INTU.BID>", Tag::IntuBid);
        add("<ORG>", Tag::Org);
        add("<FID>", Tag::Fid);
        add("<ACCTTYPE>", Tag::AcctType);
        add("<DTSTART>", Tag::DtStartEnd);
        add("<DTEND>", Tag::DtStartEnd);
        add("<CURDEF>", Tag::CurDef);
        add("<LEDGERBAL>", Tag::LedgerBal);
        add("<AVAILBAL>", Tag::LedgerBalOver);
        add("</LEDGERBAL>", Tag::LedgerBalOver);
        add("<BALAMT>", Tag::BalAmt);
        add("<TRNTYPE>", Tag::RecordField, FType);
        add("<DTPOSTED>", Tag::RecordField, FPosted);
        add("<DTUSER>", Tag::RecordField, FUser);
        add("<DTSETTLE>", Tag::RecordField, FSettle);
        add("<DTTRADE>", Tag::RecordField, FTrade);
        add("<TRNAMT>", Tag::RecordField, FAmount);
        add("<TOTAL>", Tag::RecordField, FAmount);
        add("<FITID>", Tag::RecordField, FId);
        add("<NAME>", Tag::RecordField, FName);
        add("<MEMO>", Tag::RecordField, FMemo);
        add("<CHECKNUM>", Tag::RecordField, FCheckNum);
        add("<UNITS>", Tag::RecordField, FUnits);
        add("<UNITPRICE>", Tag::RecordField, FUnitPrice);
        add("<MARKUP>", Tag::RecordField, FMarkup);
        add("<COMMISSION>", Tag::RecordField, FCommission);
        add("<OPTSELLTYPE>", Tag::RecordField, FOptSellType);
        add("<OPTBUYTYPE>", Tag::RecordField, FOptBuyType);
        add("<FEES>", Tag::RecordField, FFees);
        return t;
    }();
    return tags;
}

bool inInvestmentNames(const QString& name)
{
    return !name.isEmpty() && kInvestmentRecordNames.contains(name);
}

TagInfo classify(const QString& tag)
{
    TagInfo info = knownTags().value(tag);
    const qsizetype len = tag.size();
    // The text between "<" and ">" of an opening tag.
    const bool opening = !tag.startsWith(QLatin1String("</"));
    info.recordStart = tag == QLatin1String("<STMTTRN>") ||
                       (opening && inInvestmentNames(platform::copy(tag, 2, int(len) - 2)));
    // From the third character to the one before the last: a closing tag's name.
    info.recordEnd = tag == QLatin1String("</STMTTRN>") ||
                     inInvestmentNames(platform::copy(tag, 3, int(len) - 3));
    return info;
}

QString decodeAmp(const QString& s)
{
    if (!s.contains(QLatin1Char('&'))) return s;
    return platform::replaceText(s, QStringLiteral("&amp;"), QStringLiteral("&"),
                                 {/*all=*/true, /*ignoreCase=*/true});
}

// A ledger balance as the user's locale converts it later. OFX allows a
// decimal comma; without a dot that comma is the decimal point.
QString localBalanceText(QString v)
{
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
int datePart(const QString& s, qsizetype index, qsizetype count)
{
    if (index >= s.size()) return 0;
    const QStringView part = QStringView(s).mid(index, count);
    int v = 0;
    for (QChar c : part) {
        if (!platform::isDigit(c)) return platform::strToIntDef(part.toString(), 0);
        v = v * 10 + (c.unicode() - u'0');
    }
    return v;
}

// Milliseconds of a fraction text such as ".123"; -1 when out of range.
int fractionMillis(const QString& frac)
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
    const std::optional<double> v = platform::tryStrToFloat(frac, QLatin1Char('.'));
    if (!v) return 0;
    const double ms = std::trunc(*v * 1000);
    return ms >= 0 && ms <= 999 ? int(ms) : -1;
}

// The working state of one read.
class OfxRead {
public:
    OfxRead(const QString& filename, const TLoadCallback& load, const TImportItemCallback& view)
        : fileName_(statementFileName(filename)), progress_(load), view_(view)
    {
    }

    std::int32_t run(const QStringList& list);

private:
    bool process(const QString& tag, const QString& value, bool cdata);
    TagInfo info(const QString& tag);
    void endStatement();
    void emitSecurity();
    void completeRecord();
    void clearRecordTexts();
    void afterPass();
    void finish();

    QString fileName_;
    LoadProgress progress_;
    const TImportItemCallback& view_;

    QList<TParsedAccount*> accounts_;  // this file's accounts, not owned
    TParsedAccount* current_ = nullptr;
    std::int32_t count_ = 0;

    bool statementOpen_ = false;
    bool inCardTransfer_ = false;
    bool inTransferTo_ = false;
    bool inLedgerBalance_ = false;
    bool recordOpen_ = false;
    QString recordAction_;
    std::array<QString, FieldCount> record_;
    bool inSecurityList_ = false;
    QString secId_, secIdType_, secName_, secTicker_;

    QHash<QString, TagInfo> seen_;
};

TagInfo OfxRead::info(const QString& tag)
{
    auto it = seen_.constFind(tag);
    if (it != seen_.constEnd()) return *it;
    const TagInfo found = classify(tag);
    // Bounded so that a file of endless distinct tags cannot grow it forever.
    if (seen_.size() < 4096) seen_.insert(tag, found);
    return found;
}

void OfxRead::emitSecurity()
{
    if (!secId_.isEmpty()) RegisterOFXSecurity(secId_, secIdType_, secName_, secTicker_);
    secId_.clear();
    secIdType_.clear();
    secName_.clear();
    secTicker_.clear();
}

void OfxRead::clearRecordTexts()
{
    for (QString& s : record_) s.clear();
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
    bool any = !recordAction_.isEmpty();
    for (int f = 0; f < FieldCount && !any; ++f) any = f != FSecurityType && !record_[f].isEmpty();
    if (!any || !current_) {
        clearRecordTexts();
        return;
    }
    const auto& r = record_;
    // Owned by its account until it is handed over.
    auto* t = new TParsedTransaction(current_);
    const QString& dateText = !r[FPosted].isEmpty()   ? r[FPosted]
                              : !r[FUser].isEmpty()   ? r[FUser]
                              : !r[FSettle].isEmpty() ? r[FSettle]
                                                      : r[FTrade];
    if (!dateText.isEmpty()) t->SetDate(TOFXParser::OFXStrToDate(dateText));
    const platform::DateTime date = t->Date();
    t->SetInitiatedDate(r[FUser].isEmpty() ? date : TOFXParser::OFXStrToDate(r[FUser]));
    t->SetSettleDate(r[FSettle].isEmpty() ? date : TOFXParser::OFXStrToDate(r[FSettle]));
    t->SetTradeDate(r[FTrade].isEmpty() ? date : TOFXParser::OFXStrToDate(r[FTrade]));
    if (!r[FOptSellType].isEmpty()) t->SetOptionSellType(r[FOptSellType]);
    if (!r[FOptBuyType].isEmpty()) t->SetOptionBuyType(r[FOptBuyType]);
    if (!r[FAmount].isEmpty()) {
        const double v = StrToAmount(r[FAmount]);
        if (v > 0)
            t->SetAmountIn(v);
        else
            t->SetAmountOut(0.0 - v);  // never a negative zero
    }
    if (!r[FMemo].isEmpty()) t->SetMemo(r[FMemo]);
    if (!r[FName].isEmpty()) t->SetPayee(r[FName]);
    if (!r[FCheckNum].isEmpty()) t->SetCheckNum(r[FCheckNum]);
    if (!r[FId].isEmpty()) t->SetReference(r[FId]);
    if (!recordAction_.isEmpty()) t->SetInvestmentAction(recordAction_);
    if (!r[FType].isEmpty()) t->SetTransType(r[FType]);
    if (!r[FSecurityId].isEmpty()) {
        t->SetSecurityID(r[FSecurityId]);
        t->SetSecurityType(r[FSecurityType]);
    }
    if (!r[FUnitPrice].isEmpty()) t->SetPrice(StrToAmount(r[FUnitPrice]));
    if (!r[FCommission].isEmpty()) t->SetCommission(StrToAmount(r[FCommission]));
    if (!r[FUnits].isEmpty()) t->SetQuantity(StrToAmount(r[FUnits]));
    if (!r[FFees].isEmpty()) t->SetFees(StrToAmount(r[FFees]));
    if (!r[FMarkup].isEmpty()) t->SetMarkup(StrToAmount(r[FMarkup]));
    ++count_;
    t->SetRow(count_);
    clearRecordTexts();
}

bool OfxRead::process(const QString& tag, const QString& value, bool cdata)
{
    const TagInfo ti = info(tag);

    // Security list, inside or outside statements.
    switch (ti.id) {
        case Tag::SecList:
            inSecurityList_ = true;
            secId_.clear();
            secIdType_.clear();
            secName_.clear();
            secTicker_.clear();
            break;
        case Tag::SecInfoEnd:
            emitSecurity();
            break;
        case Tag::SecListEnd:
            inSecurityList_ = false;
            emitSecurity();
            break;
        default:
            if (inSecurityList_) {
                if (ti.id == Tag::UniqueId)
                    secId_ = value;
                else if (ti.id == Tag::UniqueIdType)
                    secIdType_ = value;
                else if (ti.id == Tag::SecName)
                    secName_ = value;
                else if (ti.id == Tag::Ticker)
                    secTicker_ = value;
            }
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
                current_->SetAccountID(value);
            } else if (current_->SubAccountID().isEmpty()) {
                current_->SetSubAccountID(value);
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
                copy->SetSubAccountID(value);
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
            if (!inTransferTo_) current_->SetBankID(value);
            break;
        case Tag::BranchId:
            if (!inTransferTo_) current_->SetBranchID(value);
            break;
        case Tag::IntuBid:
            if (!inTransferTo_) current_->SetIntuBID(value);
            break;
        case Tag::Org:
            if (!inTransferTo_) current_->SetFinancialOrganization(value);
            break;
        case Tag::Fid:
            if (!inTransferTo_) current_->SetFinancialOrganizationID(value);
            break;
        case Tag::AcctType:
            if (!inTransferTo_) {
                current_->SetAccountName(value);
                current_->SetAccountRawType(value);
                current_->SetAccountType(TParsedAccount::GetAccountType(value));
            }
            break;
        case Tag::DtStartEnd:
            break;
        case Tag::CurDef:
            if (!inTransferTo_) current_->SetCurrency(value);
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
        recordAction_ = tag == QLatin1String("<STMTTRN>")
                            ? QString()
                            : platform::copy(tag, 2, int(tag.size()) - 2);
        clearRecordTexts();
    } else if (ti.recordEnd) {
        if (recordOpen_) {
            completeRecord();
            recordOpen_ = false;
        }
    }
    if (recordOpen_ && ti.field >= 0) {
        if ((ti.field == FName || ti.field == FMemo) && !cdata)
            record_[ti.field] = decodeAmp(value);
        else
            record_[ti.field] = value;
    }
    return false;
}

void OfxRead::afterPass()
{
    const QList<TParsedAccount*> accounts = accounts_;
    for (TParsedAccount* account : accounts) {
        const QList<TParsedTransaction*>& list = account->Transactions();
        if (list.size() >= 2) {
            // Newest first when the first record is later than the last.
            const bool newestFirst = list.first()->Date() > list.last()->Date();
            account->ApplyBalance(newestFirst, newestFirst);
        } else {
            account->ApplyBalance(false, false);
        }
        account->PopulateSecurities();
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

std::int32_t OfxRead::run(const QStringList& list)
{
    try {
        progress_.start();
        OfxTokenizer tokens(list);
        bool repeat = false;
        while (repeat || tokens.hasInput()) {
            if (!progress_.step(count_)) break;
            if (!repeat && !tokens.advance()) continue;
            repeat = process(tokens.tag(), tokens.value(), tokens.valueHasCdata());
            if (!repeat) tokens.clearToken();
        }
        // A record still open when reading stops (a cancel, or a file cut
        // short) is completed like one closed by its statement's end.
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
                                      const TImportItemCallback& ViewCallback)
{
    OfxRead read(filename, LoadCallback, ViewCallback);
    return read.run(list);
}

platform::DateTime TOFXParser::OFXStrToDate(const QString& s)
{
    QString text = s;
    const qsizetype zone = text.indexOf(QLatin1Char('['));
    if (zone >= 0) text.truncate(zone);
    int msec = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        msec = fractionMillis(text.mid(dot));
        text.truncate(dot);
        if (msec < 0) return 0;
    }
    const auto date =
        platform::tryEncodeDate(datePart(text, 0, 4), datePart(text, 4, 2), datePart(text, 6, 2));
    const auto time = platform::tryEncodeTime(datePart(text, 8, 2), datePart(text, 10, 2),
                                              datePart(text, 12, 2), msec);
    if (!date || !time) return 0;
    // Day counts before the epoch carry the time of day away from zero.
    return *date >= 0 ? *date + *time : *date - *time;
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
