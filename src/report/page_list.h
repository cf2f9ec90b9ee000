#pragma once

// The page-list parser of exports: "1,3,5-12" into selected page numbers.

#include <QString>
#include <vector>

namespace ledgrove {

// 1-based page numbers named by `text`, limited to 1..pageCount, ascending
// and without duplicates, so a page's position in the list is its position
// among the exported pages. Entries are numbers or ranges "a-b" separated by
// commas; blanks around them are allowed; malformed entries are skipped. An
// empty result means "all pages" to the export.
std::vector<int> ParsePageNumbers(const QString& text, int pageCount);

}  // namespace ledgrove
