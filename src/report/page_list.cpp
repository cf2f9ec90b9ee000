/*
 * Turns a list such as "1,3,5-12" into ascending page numbers: each comma-separated number or
 * "a-b" range is clamped to 1..pageCount and marked in a table indexed by page, then read in
 * order, so overlaps give each page once.
 */
#include "report/page_list.h"

#include <QStringList>
#include <algorithm>
#include <charconv>
#include <optional>

namespace ledgrove {

namespace {

std::optional<long long> parseNumber(const QString& s)
{
    const QByteArray ascii = s.trimmed().toLatin1();
    // At most 18 digits keeps the value below the long long limit, so from_chars cannot overflow;
    // signs fail the digit check.
    if (ascii.isEmpty() || ascii.size() > 18) return std::nullopt;
    for (char c : ascii)
        if (c < '0' || c > '9') return std::nullopt;
    long long v = 0;
    std::from_chars(ascii.constData(), ascii.constData() + ascii.size(), v);
    return v;
}

}  // namespace

std::vector<int> ParsePageNumbers(const QString& text, int pageCount)
{
    std::vector<bool> selected(size_t(std::max(pageCount, 0)) + 1, false);
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString& part : parts) {
        long long from = 0;
        long long to = 0;
        const qsizetype dash = part.indexOf(QLatin1Char('-'));
        if (dash < 0) {
            const auto n = parseNumber(part);
            if (!n) continue;
            from = to = *n;
        } else {
            const auto a = parseNumber(part.left(dash));
            const auto b = parseNumber(part.mid(dash + 1));
            if (!a || !b) continue;
            from = std::min(*a, *b);
            to = std::max(*a, *b);
        }
        // With 10 pages, "12-8" becomes 8..12 then 8..10; "0" becomes 1..0 and marks nothing.
        from = std::max(from, 1LL);
        to = std::min(to, static_cast<long long>(pageCount));
        for (long long p = from; p <= to; ++p) selected[size_t(p)] = true;
    }
    std::vector<int> pages;
    for (int p = 1; p <= pageCount; ++p)
        if (selected[size_t(p)]) pages.push_back(p);
    return pages;
}

}  // namespace ledgrove
