#pragma once

// Date orders, the date state the conversion relies on, and the conversion of
// date texts found in statement files. Class-level operations only.
//
// Process-wide state: current year, default year, preferred and confirmed
// date formats, the default date orders, the dot setting and the separator
// list. resetDateState() brings all of it back to its start values (taken
// from the clock and the process-wide format settings at that moment).

#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/dates.h"

namespace ledgrove {

class TDateHelper {
public:
    TDateHelper() = delete;

    // Date orders and date state.
    static const QStringList& GetDefaultDateFormats();
    // A negative i counts as 0; a null list means the default date orders;
    // empty text when i is beyond the list.
    static QString GetDateFormatByIndex(std::int32_t i, const QStringList* list = nullptr);
    // Index of the default order with the same first letter (ignoring case);
    // an empty argument stands for the preferred date format; -1 for none.
    static std::int32_t GetDateFormatIndex(const QString& aShortDateFormat);
    static QString GetCurrentDateFormat();
    // The index of the default order that ConvertDate tries first for
    // aDateFormat: the order of the same text (ignoring case), else the
    // first; an empty text stands for the preferred date format.
    static std::int32_t FirstDateOrderIndex(const QString& aDateFormat);
    static std::int32_t CurrentYear();
    static void SetCurrentYear(std::int32_t y);
    static void InitCurrentYear();
    static QString PreferredDateFormat();
    static void SetPreferredDateFormat(const QString& value);
    static QString ConfirmedDateFormat();
    static void SetConfirmedDateFormat(const QString& value);
    static void SetConfirmedAsPreferredDateFormat();
    static QString NormalizeDateFormat(const QString& s);
    static bool RescanNeeded();

    // Date text conversion (date_conversion.cpp, month_names.cpp).
    // aDateFormat: "m/d/y", "d/m/y" or "y/m/d" (any case), empty for the
    // preferred format. YearToUse: 0 = the default year, > 0 the year for
    // texts without one, < 0 refuses such texts. False always leaves aDate 0.
    static bool ConvertDate(const QString& s, platform::DateTime& aDate, const QString& aDateFormat,
                            std::int32_t YearToUse);
    // The same; orderUsed is the index among the default orders of the
    // order that converted the text, -1 when none did.
    static bool ConvertDate(const QString& s, platform::DateTime& aDate, const QString& aDateFormat,
                            std::int32_t YearToUse, std::int32_t& orderUsed);
    // With GetCurrentDateFormat() as the order.
    static bool ConvertDate(const QString& s, platform::DateTime& aDate, std::int32_t YearToUse);
    static QString MonthToEnglish(const QString& s);
    static std::int32_t LocateMonth(const QString& s);
    static QStringList GetDateSeparators();
    static void ConsiderDotAsSeparator(bool value);
    static bool IsDate(const QString& s, bool ignorealphas = false);
    static bool HasMonth(const QString& s);
    static bool FindDate(const QString& s, platform::DateTime& d1);
    static bool FindDateRange(const QString& s, platform::DateTime& d1, platform::DateTime& d2);
};

namespace detail {
// The year given to day-and-month texts when the caller passes 0.
std::int32_t dateHelperDefaultYear();
}  // namespace detail

// Back to the start values (tests; also re-reads the format settings).
void resetDateState();

}  // namespace ledgrove
