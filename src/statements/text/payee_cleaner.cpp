/*
 * Reduces a bank's payee text to a bare name: listed transfer prefixes and the caret are removed,
 * asterisks become blanks, and a date standing as the first word or as the last ten characters is
 * dropped.
 */
#include "statements/text/payee_cleaner.h"

#include "platform/text.h"
#include "statements/text/date_helper.h"

namespace ledgrove {

QString CleanPayee(const QString& payee)
{
    static const char* const prefixes[] = {"On-line Banking bill payment to",
                                           "Direct Debit to",
                                           "Credit Payment to",
                                           "Debit Card Purchase at",
                                           "Debit Card Purchase,",
                                           "Online Bill Payment,",
                                           "^"};
    QString s = payee;
    for (const char* p : prefixes)
        s = platform::replaceText(s, QString::fromLatin1(p), QString(), {true, true});
    s.replace(QLatin1Char('*'), QLatin1Char(' '));
    s = platform::trim(s);

    const int space = platform::pos(QStringLiteral(" "), s);
    // Positions here are 1-based, as the trailing check below shows. A first word of at least
    // eight characters that TDateHelper accepts as a date is dropped together with its blank.
    if (space > 8 && TDateHelper::IsDate(platform::copy(s, 1, space - 1)))
        s = platform::copyFrom(s, space + 1);

    const int len = static_cast<int>(s.size());
    // The blank must stand just before the last ten characters. For a 22-character text, index 11
    // is checked, the last ten characters are tested as a date, and on success the first eleven
    // are kept.
    if (len >= 12 && s.at(len - 11) == QLatin1Char(' ') &&
        TDateHelper::IsDate(platform::copyFrom(s, len - 9)))
        s = platform::copy(s, 1, len - 11);
    return platform::trim(s);
}

}  // namespace ledgrove
