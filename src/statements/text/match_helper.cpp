#include "statements/text/match_helper.h"

#include <algorithm>

#include "platform/text.h"

namespace ledgrove {

namespace {

QString normalizeSubject(const QString& s)
{
    static const char16_t removed[] = {
        u'(',      u')',      u':',      u'/', u'$', u'\u20AC', u'\u00A3', u'\u00A5',
        u'\u00C2', u'\u2122', u'\u00AE', u'*', u'&', u'\\',     u'|',      u'.'};
    // Every description of every transaction passes here: drop the removed
    // characters in one pass instead of one pass per character.
    QString t;
    t.reserve(s.size());
    for (QChar c : s)
        if (std::find(std::begin(removed), std::end(removed), c.unicode()) == std::end(removed))
            t.append(c);
    if (t.contains(QLatin1String("payment s"), Qt::CaseInsensitive))
        t = platform::replaceText(t, QStringLiteral("payment s"), QStringLiteral("payment_s"),
                                  {true, true});
    t.remove(QLatin1Char(' '));
    return platform::upperText(t);
}

// The readers match every transaction against the same few phrase lists, so
// their split form is kept. The lists are long texts passed as the same
// shared string each time: comparing the buffer first avoids hashing them.
QStringList splitPhrases(const QString& MatchesAsString)
{
    struct Entry {
        QString key;
        QStringList phrases;
    };
    static Entry cache[16];
    static int next = 0;
    for (const Entry& e : cache)
        if (e.key.constData() == MatchesAsString.constData() &&
            e.key.size() == MatchesAsString.size() && !e.key.isNull())
            return e.phrases;
    for (const Entry& e : cache)
        if (!e.key.isNull() && e.key == MatchesAsString) return e.phrases;
    QString all = platform::upperText(MatchesAsString);
    all.remove(QLatin1Char(' '));
    Entry& slot = cache[next];
    next = (next + 1) % 16;
    slot.key = MatchesAsString;
    slot.phrases = platform::splitCommaText(all);
    return slot.phrases;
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

bool matchesPhrase(const QString& text, const QString& phrase, bool HasToBeExact,
                   bool HastoStartWith)
{
    if (HasToBeExact) return text == phrase;
    // Same answer as a search for position 1, without scanning the whole text.
    if (HastoStartWith) return !phrase.isEmpty() && text.startsWith(phrase);
    return platform::pos(phrase, text) > 0;
}

}  // namespace

bool TMatchHelper::Match(const QString& s, const QString& MatchesAsString, bool HasToBeExact,
                         bool HastoStartWith, const QString& ExtraValue)
{
    const QString text = normalizeSubject(s);
    const QStringList phrases = phraseList(MatchesAsString, ExtraValue);
    for (const QString& phrase : phrases)
        if (matchesPhrase(text, phrase, HasToBeExact, HastoStartWith)) return true;
    return false;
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
