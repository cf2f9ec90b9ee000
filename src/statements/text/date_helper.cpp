/*
 * Keeps the process-wide date settings in one DateState that is built on first use and serves them
 * through TDateHelper's static methods. The first access fills it from today's year and the system
 * short date format. resetDateState destroys it, so the next access rebuilds it from the clock and
 * settings of that moment. The default date orders and the separator list are built when first
 * asked for and cached in the state. ConsiderDotAsSeparator drops the cached separators so that
 * they are rebuilt.
 */
#include "statements/text/date_helper.h"

#include <optional>

#include "platform/clock.h"
#include "platform/dates.h"
#include "platform/format_settings.h"
#include "platform/text.h"

namespace ledgrove {

namespace {

struct DateState {
    std::optional<QStringList> defaultFormats;
    std::int32_t currentYear = 0;
    std::int32_t defaultYear = 0;
    QString preferred;
    QString confirmed = QStringLiteral("M/D/Y");
    bool dotIsSeparator = true;
    std::optional<QStringList> separators;
};

// A system format that starts with a year letter is replaced by "M/D/Y"; any other format, such as
// "dd.MM.yyyy", is kept as it is.
QString preferredFromSystem()
{
    const QString f = platform::formatSettings().shortDateFormat;
    if (f.startsWith(QLatin1Char('y')) || f.startsWith(QLatin1Char('Y')))
        return QStringLiteral("M/D/Y");
    return f;
}

std::optional<DateState>& stateSlot()
{
    static std::optional<DateState> state;
    return state;
}

// currentYear and defaultYear both start as today's year; afterwards only currentYear changes,
// through SetCurrentYear or InitCurrentYear.
DateState& state()
{
    auto& slot = stateSlot();
    if (!slot) {
        slot.emplace();
        slot->currentYear = platform::decodeDate(platform::today()).year;
        slot->defaultYear = slot->currentYear;
        slot->preferred = preferredFromSystem();
    }
    return *slot;
}

}  // namespace

namespace detail {
std::int32_t dateHelperDefaultYear()
{
    return state().defaultYear;
}
}  // namespace detail

void resetDateState()
{
    stateSlot().reset();
}

const QStringList& TDateHelper::GetDefaultDateFormats()
{
    DateState& st = state();
    // The returned reference lives only as long as the state, and resetDateState destroys that
    // state.
    if (!st.defaultFormats)
        st.defaultFormats = platform::splitCommaText(QStringLiteral("m/d/y,d/m/y,y/m/d"));
    return *st.defaultFormats;
}

QString TDateHelper::GetDateFormatByIndex(std::int32_t i, const QStringList* list)
{
    const QStringList& l = list ? *list : GetDefaultDateFormats();
    if (i < 0) i = 0;
    if (i >= l.size()) return QString();
    return l.at(i);
}

std::int32_t TDateHelper::GetDateFormatIndex(const QString& aShortDateFormat)
{
    const QString f =
        aShortDateFormat.isEmpty() ? platform::trim(PreferredDateFormat()) : aShortDateFormat;
    if (f.isEmpty()) return -1;
    // Only the first letter counts, lowered: "dd.MM.yyyy" gives 'd', which matches "d/m/y" at
    // index 1.
    const QChar first = platform::lowerAscii(f.left(1)).at(0);
    const QStringList& orders = GetDefaultDateFormats();
    for (qsizetype i = 0; i < orders.size(); ++i)
        if (!orders.at(i).isEmpty() && orders.at(i).at(0) == first)
            return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TDateHelper::FirstDateOrderIndex(const QString& aDateFormat)
{
    // The whole text must equal an order, ignoring case: "D/M/Y" gives 1, while "dd.MM.yyyy" falls
    // back to 0.
    const QString& f = aDateFormat.isEmpty() ? PreferredDateFormat() : aDateFormat;
    const QStringList& orders = GetDefaultDateFormats();
    for (qsizetype i = 0; i < orders.size(); ++i)
        if (platform::sameTextAscii(orders.at(i), f)) return static_cast<std::int32_t>(i);
    return 0;
}

QString TDateHelper::GetCurrentDateFormat()
{
    // When the preferred format is empty or its first letter matches no order, the index is -1,
    // which GetDateFormatByIndex lifts to 0, giving "m/d/y".
    return GetDateFormatByIndex(GetDateFormatIndex(QString()), nullptr);
}

std::int32_t TDateHelper::CurrentYear()
{
    return state().currentYear;
}

void TDateHelper::SetCurrentYear(std::int32_t y)
{
    state().currentYear = y;
}

void TDateHelper::InitCurrentYear()
{
    state().currentYear = platform::decodeDate(platform::today()).year;
}

QString TDateHelper::PreferredDateFormat()
{
    return state().preferred;
}

void TDateHelper::SetPreferredDateFormat(const QString& value)
{
    state().preferred = value;
}

QString TDateHelper::ConfirmedDateFormat()
{
    return state().confirmed;
}

void TDateHelper::SetConfirmedDateFormat(const QString& value)
{
    state().confirmed = value;
}

void TDateHelper::SetConfirmedAsPreferredDateFormat()
{
    DateState& st = state();
    st.preferred = st.confirmed;
}

// Existing quotes are dropped, D, M and Y letters keep their own case, and every other character
// is quoted: "d/m/y" becomes d"/"m"/"y.
QString TDateHelper::NormalizeDateFormat(const QString& s)
{
    QString src = s;
    src.remove(QLatin1Char('"'));
    QString out;
    out.reserve(src.size() * 3);
    for (const QChar c : std::as_const(src)) {
        const QChar u = platform::upperAscii(QString(c)).at(0);
        if (u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) {
            out += c;
        } else {
            out += QLatin1Char('"');
            out += c;
            out += QLatin1Char('"');
        }
    }
    return out;
}

bool TDateHelper::RescanNeeded()
{
    // The comparison is exact and case-sensitive, so the two match only when the confirmed format
    // is stored in this same quoted form.
    return NormalizeDateFormat(PreferredDateFormat()) != ConfirmedDateFormat();
}

QStringList TDateHelper::GetDateSeparators()
{
    DateState& st = state();
    // The system separator comes first, repeats are skipped, and the dot is added only while
    // dotIsSeparator holds.
    if (!st.separators) {
        QStringList l;
        auto add = [&l](const QString& sep) {
            if (!l.contains(sep)) l.append(sep);
        };
        add(QString(platform::formatSettings().dateSeparator));
        add(QStringLiteral("/"));
        add(QStringLiteral("-"));
        if (st.dotIsSeparator) add(QStringLiteral("."));
        add(QStringLiteral("'"));
        st.separators = l;
    }
    return *st.separators;
}

void TDateHelper::ConsiderDotAsSeparator(bool value)
{
    DateState& st = state();
    st.dotIsSeparator = value;
    // Dropping the cached list makes the next GetDateSeparators call rebuild it with the new
    // setting.
    st.separators.reset();
}

}  // namespace ledgrove
