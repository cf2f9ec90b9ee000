#pragma once

// The reader of QIF files: bank, card, cash, asset and liability, and
// investment transactions with splits, categories, memorized transactions,
// securities, account lists and AutoSwitch blocks. Records are handed over
// as soon as they end.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "statements/readers/read_outcome.h"
#include "statements/readers/reader_callbacks.h"

namespace ledgrove {

class TQIFParser {
public:
    TQIFParser() = delete;

    // Reads the lines and returns the number of transactions and memorized
    // transactions kept. aDateFormat is the date order ("m/d/y", "d/m/y" or
    // "y/m/d"); aCurrency becomes the currency of every account created.
    //
    // A file is meant to have one date order. When some of its dates convert
    // only under another order, and one other order converts every date
    // that any order converts, the whole file was read with the wrong
    // order: once everything is handed over, ResetCallback is issued once
    // per step from aDateFormat to that order in the default order list
    // (wrapping), and the caller is to drop what it received and read the
    // file again with that order. `outcome`, when given, tells a file
    // without any header line or record.
    static std::int32_t ParseStrings(const QStringList& list, const QString& filename,
                                     const TLoadCallback& LoadCallback,
                                     const TImportItemCallback& ViewCallback,
                                     const TImportCategoryItemCallback& ViewCategoryCallback,
                                     const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                     const TImportResetCallback& ResetCallback,
                                     const QString& aDateFormat, const QString& aCurrency,
                                     ReadOutcome* outcome = nullptr);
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
