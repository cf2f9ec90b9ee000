#pragma once

// Phrase matching that ignores case, spaces and some punctuation. This entry
// header also brings the module's other helpers: the format-validity tests,
// the QIF tag/value record, the field remapping and the payee cleaner.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "statements/text/field_remapping.h"
#include "statements/text/format_checks.h"
#include "statements/text/payee_cleaner.h"
#include "statements/text/tag_value.h"

namespace ledgrove {

class TMatchHelper {
public:
    TMatchHelper() = delete;

    // MatchesAsString: comma-separated phrases, usually each in double
    // quotes. ExtraValue: one more phrase, or empty.
    static bool Match(const QString& s, const QString& MatchesAsString, bool HasToBeExact,
                      bool HastoStartWith, const QString& ExtraValue = QString());
    // Index of the first entry of `list` that matches a phrase, or -1.
    // ExcludeList may be null; unless `dry`, a matched entry is added to it.
    static std::int32_t MatchList(const QStringList& list, const QString& MatchesAsString,
                                  bool HasToBeExact, bool HastoStartWith, const QString& ExtraValue,
                                  QStringList* ExcludeList, bool dry);
};

}  // namespace ledgrove
