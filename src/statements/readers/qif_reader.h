#pragma once

// The reader of QIF files: bank, card, cash, asset and liability, and
// investment transactions with splits, categories, memorized transactions,
// securities, account lists and AutoSwitch blocks. Records are handed over
// as soon as they end.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "statements/readers/reader_callbacks.h"

namespace ledgrove {

class TQIFParser {
public:
    TQIFParser() = delete;

    // Reads the lines and returns the number of transactions and memorized
    // transactions kept. aDateFormat is the date order ("m/d/y", "d/m/y" or
    // "y/m/d"); aCurrency becomes the currency of every account created.
    static std::int32_t ParseStrings(const QStringList& list, const QString& filename,
                                     const TLoadCallback& LoadCallback,
                                     const TImportItemCallback& ViewCallback,
                                     const TImportCategoryItemCallback& ViewCategoryCallback,
                                     const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                     const TImportResetCallback& ResetCallback,
                                     const QString& aDateFormat, const QString& aCurrency);
    // Loads the file through the shared statement-text decoder and reads it;
    // any failure (loading, reading or in a callback) gives 0.
    static std::int32_t ParseFile(const QString& filename, const TLoadCallback& LoadCallback,
                                  const TImportItemCallback& ViewCallback,
                                  const TImportCategoryItemCallback& ViewCategoryCallback,
                                  const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                  const TImportResetCallback& ResetCallback,
                                  const QString& aDateFormat, const QString& aCurrency);
    // The field remap codes every finished transaction passes through
    // (payee, memo, check number, category); all 0 = keep every field.
    static void SetRemap(std::uint8_t PayeeAs, std::uint8_t MemoAs, std::uint8_t CheckAs,
                         std::uint8_t CategoryAs);
};

}  // namespace ledgrove
