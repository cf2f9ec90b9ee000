#pragma once

#include <cstdint>

namespace ledgrove {

class TParsedTransaction;

// Copies Payee, Memo, CheckNum and RawCategory among each other through their
// setters. Codes: 1 old CheckNum, 2 old Memo, 3 old Payee, 4 old RawCategory,
// 5 empty, anything else leaves the field unwritten.
void RemapTransactionFields(TParsedTransaction& T, std::uint8_t payeeFrom, std::uint8_t memoFrom,
                            std::uint8_t checkNumFrom, std::uint8_t categoryFrom);

}  // namespace ledgrove
