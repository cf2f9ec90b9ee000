#include "statements/text/match_helper.h"

#include <algorithm>
#include <array>
#include <bit>
#include <optional>

#include "platform/text.h"

namespace ledgrove {

namespace {

// The characters the subject drops: ( ) : / $ * & \ | . and, beyond ASCII,
// the euro, pound, yen, trade mark and registered signs and the "Â" that a
// wrongly decoded no-break space leaves.
constexpr std::array<bool, 128> kRemovedAscii = [] {
    std::array<bool, 128> t{};
    for (char c : {'(', ')', ':', '/', '$', '*', '&', '\\', '|', '.'}) t[std::size_t(c)] = true;
    return t;
}();

inline bool isRemoved(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) return kRemovedAscii[u];
    return u == 0x20AC || u == 0x00A3 || u == 0x00A5 || u == 0x00C2 || u == 0x2122 || u == 0x00AE;
}

QString normalizeSubject(const QString& s)
{
    QString t;
    t.reserve(s.size());
    for (QChar c : s)
        if (!isRemoved(c)) t.append(c);
    if (t.contains(QLatin1String("payment s"), Qt::CaseInsensitive))
        t = platform::replaceText(t, QStringLiteral("payment s"), QStringLiteral("payment_s"),
                                  {true, true});
    t.remove(QLatin1Char(' '));
    return platform::upperText(t);
}

// Every payee and memo of every transaction passes here, so the text is
// normalised on the stack in one pass. Only a text that may hold "payment s"
// (a space between "...nt" and an "s", in any case) goes the general way.
class Subject {
public:
    explicit Subject(const QString& s)
    {
        if (s.size() > kMax) {
            slow_ = normalizeSubject(s);
            return;
        }
        char16_t before1 = 0, before2 = 0;  // the last two kept characters
        bool afterNtSpace = false;
        for (QChar c : s) {
            if (isRemoved(c)) continue;
            const char16_t u = c.unicode();
            if (u == u' ') {
                afterNtSpace = (before1 | 0x20) == u't' && (before2 | 0x20) == u'n';
                before2 = before1;
                before1 = u;
                continue;
            }
            if (afterNtSpace && ((u | 0x20) == u's' || u == 0x017F)) {
                slow_ = normalizeSubject(s);
                return;
            }
            afterNtSpace = false;
            before2 = before1;
            before1 = u;
            if (u >= u'a' && u <= u'z')
                text_[size_++] = char16_t(u - (u'a' - u'A'));
            else if (u < 0x80 || c.isSurrogate())
                text_[size_++] = u;
            else
                text_[size_++] = c.toUpper().unicode();
        }
    }
    QStringView view() const
    {
        return slow_.isNull() ? QStringView(text_, size_) : QStringView(slow_);
    }

private:
    static constexpr qsizetype kMax = 256;
    char16_t text_[kMax];
    qsizetype size_ = 0;
    QString slow_;
};

// The readers match every transaction against the same few phrase lists, so
// their split form is kept. The lists are long texts passed as the same
// shared string each time: comparing the buffer first avoids hashing them.
// The reference stays valid until sixteen other lists have been split.
struct PhraseList {
    QString key;
    QStringList phrases;
    // Up to 64 phrases: which are not empty, and which begin with each
    // ASCII character, so that a text's first character settles most
    // phrases at once.
    bool tracked = false;
    std::uint64_t nonEmpty = 0;
    std::array<std::uint64_t, 128> byFirst{};
};

const PhraseList& splitPhraseList(const QString& MatchesAsString)
{
    static PhraseList cache[16];
    static int next = 0;
    for (const PhraseList& e : cache)
        if (e.key.constData() == MatchesAsString.constData() &&
            e.key.size() == MatchesAsString.size() && !e.key.isNull())
            return e;
    for (const PhraseList& e : cache)
        if (!e.key.isNull() && e.key == MatchesAsString) return e;
    QString all = platform::upperText(MatchesAsString);
    all.remove(QLatin1Char(' '));
    PhraseList& slot = cache[next];
    next = (next + 1) % 16;
    slot = PhraseList{};
    slot.key = MatchesAsString;
    slot.phrases = platform::splitCommaText(all);
    slot.tracked = slot.phrases.size() <= 64;
    for (qsizetype i = 0; slot.tracked && i < slot.phrases.size(); ++i) {
        const QString& p = slot.phrases.at(i);
        if (p.isEmpty()) continue;
        slot.nonEmpty |= std::uint64_t(1) << i;
        const char16_t first = p.front().unicode();
        if (first < 0x80) slot.byFirst[first] |= std::uint64_t(1) << i;
    }
    return slot;
}

const QStringList& splitPhrases(const QString& MatchesAsString)
{
    return splitPhraseList(MatchesAsString).phrases;
}

QStringList phraseList(const QString& MatchesAsString, const QString& ExtraValue)
{
    QStringList phrases = splitPhrases(MatchesAsString);
    const QString extra = platform::upperText(ExtraValue);
    if (!extra.isEmpty()) {
        bool present = false;
        for (const QString& p : std::as_const(phrases))
            if (platform::sameText(p, extra)) {
                present = true;
                break;
            }
        if (!present) phrases.append(extra);
    }
    return phrases;
}

inline bool matchesPhrase(QStringView text, const QString& phrase, bool HasToBeExact,
                          bool HastoStartWith)
{
    // The first character rules out most phrases before a full comparison.
    if (HasToBeExact)
        return text.size() == phrase.size() && (text.isEmpty() || text.front() == phrase.front()) &&
               text == phrase;
    // Same answer as a search for position 1, without scanning the whole text.
    if (HastoStartWith)
        return !phrase.isEmpty() && text.size() >= phrase.size() &&
               text.front() == phrase.front() && text.startsWith(phrase);
    return !phrase.isEmpty() && text.contains(phrase);
}

// The start or whole-text test for a plain-ASCII text, decided while the
// text is normalised: each kept character drops the phrases it rules out,
// so a usual payee is settled after a character or two. Empty when the text
// needs the general way (a character beyond ASCII, a "payment s", or a list
// too long to track). Both ways agree on the start of the text, so the
// answer is the same.
std::optional<bool> matchAsciiStart(const QString& s, const PhraseList& list, bool exact)
{
    if (!list.tracked) return std::nullopt;
    const QStringList& phrases = list.phrases;
    std::uint64_t live = !exact              ? list.nonEmpty
                         : phrases.isEmpty() ? 0
                                             : ~std::uint64_t(0) >> (64 - phrases.size());
    qsizetype kept = 0;
    char16_t before1 = 0, before2 = 0;
    bool afterNtSpace = false;
    for (QChar c : s) {
        if (!live) return false;
        const char16_t u = c.unicode();
        if (u >= 0x80) return std::nullopt;
        if (kRemovedAscii[u]) continue;
        if (u == u' ') {
            afterNtSpace = (before1 | 0x20) == u't' && (before2 | 0x20) == u'n';
            before2 = before1;
            before1 = u;
            continue;
        }
        if (afterNtSpace && (u | 0x20) == u's') return std::nullopt;
        afterNtSpace = false;
        before2 = before1;
        before1 = u;
        const char16_t up = u >= u'a' && u <= u'z' ? char16_t(u - (u'a' - u'A')) : u;
        if (kept == 0) {
            // Most texts begin with no phrase's first character, the rest
            // with few phrases'.
            live &= list.byFirst[up];
            if (!live) return false;
            if (!exact)
                for (std::uint64_t rest = live; rest; rest &= rest - 1)
                    if (phrases.at(std::countr_zero(rest)).size() == 1) return true;
            ++kept;
            continue;
        }
        for (std::uint64_t rest = live; rest; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            const QString& p = phrases.at(i);
            if (p.size() <= kept || p.at(kept).unicode() != up)
                live &= ~(std::uint64_t(1) << i);
            else if (!exact && p.size() == kept + 1)
                return true;
        }
        ++kept;
    }
    if (!exact) return false;
    for (std::uint64_t rest = live; rest; rest &= rest - 1)
        if (phrases.at(std::countr_zero(rest)).size() == kept) return true;
    return false;
}

}  // namespace

bool TMatchHelper::Match(const QString& s, const QString& MatchesAsString, bool HasToBeExact,
                         bool HastoStartWith, const QString& ExtraValue)
{
    if ((HasToBeExact || HastoStartWith) && ExtraValue.isEmpty()) {
        const std::optional<bool> quick =
            matchAsciiStart(s, splitPhraseList(MatchesAsString), HasToBeExact);
        if (quick) return *quick;
    }
    const Subject subject(s);
    const QStringView text = subject.view();
    const auto matches = [&](const QStringList& phrases) {
        for (const QString& phrase : phrases)
            if (matchesPhrase(text, phrase, HasToBeExact, HastoStartWith)) return true;
        return false;
    };
    if (ExtraValue.isEmpty()) return matches(splitPhrases(MatchesAsString));
    return matches(phraseList(MatchesAsString, ExtraValue));
}

std::int32_t TMatchHelper::MatchList(const QStringList& list, const QString& MatchesAsString,
                                     bool HasToBeExact, bool HastoStartWith,
                                     const QString& ExtraValue, QStringList* ExcludeList, bool dry)
{
    const QStringList phrases = phraseList(MatchesAsString, ExtraValue);
    for (const QString& phrase : phrases) {
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QString entry = platform::upperText(list.at(i));
            if (ExcludeList) {
                bool excluded = false;
                for (const QString& x : std::as_const(*ExcludeList))
                    if (platform::sameText(x, entry)) {
                        excluded = true;
                        break;
                    }
                if (excluded) continue;
            }
            QString compact = entry;
            compact.remove(QLatin1Char(' '));
            if (!matchesPhrase(compact, phrase, HasToBeExact, HastoStartWith)) continue;
            if (ExcludeList && !dry && !entry.isEmpty()) ExcludeList->append(entry);
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

}  // namespace ledgrove
