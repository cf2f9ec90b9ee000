#pragma once

// The callbacks through which the statement readers hand their results to
// the caller. Handing over transfers ownership: the receiver holds the
// unique_ptr from then on. An empty callback is a no-op (an empty progress
// callback answers "continue").

#include <cstdint>
#include <functional>
#include <memory>

#include "statements/model/parsed_category.h"
#include "statements/model/parsed_transaction.h"

namespace ledgrove {

// One finished transaction.
using TImportItemCallback = std::function<void(std::unique_ptr<TParsedTransaction> T)>;
// One finished category.
using TImportCategoryItemCallback = std::function<void(std::unique_ptr<TParsedCategory> C)>;
// One finished memorized transaction (a plain transaction object).
using TImportMemorizedItemCallback = std::function<void(std::unique_ptr<TParsedTransaction> C)>;
// Progress: mode 0 once first, mode 1 with a count while reading (false asks
// the reader to stop), mode 2 once last. Answers to modes 0 and 2 are ignored.
using TLoadCallback = std::function<bool(std::int32_t loadmode, std::int32_t progress)>;
// Restart request: the file was read with the wrong date order and is to be
// read again with the next one (issued by the QIF reader, at the end).
using TImportResetCallback = std::function<void()>;

}  // namespace ledgrove
