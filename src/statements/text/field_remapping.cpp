/*
 * Rewrites a parsed transaction's payee, memo, check number and category, each taken from a source
 * field chosen by its code.
 */
#include "statements/text/field_remapping.h"

#include <optional>

#include "statements/model/parsed_transaction.h"

namespace ledgrove {

void RemapTransactionFields(TParsedTransaction& T, std::uint8_t payeeFrom, std::uint8_t memoFrom,
                            std::uint8_t checkNumFrom, std::uint8_t categoryFrom)
{
    // All four old values are read before any setter runs, so payeeFrom 2 with memoFrom 3 swaps
    // the two texts instead of copying one into both.
    const QString oldCheckNum = T.CheckNum();
    const QString oldMemo = T.Memo();
    const QString oldPayee = T.Payee();
    const QString oldCategory = T.RawCategory();
    // Code 5 gives an empty text, which clears the field; an unknown code gives nullopt, which
    // leaves the field as it was.
    auto source = [&](std::uint8_t code) -> std::optional<QString> {
        switch (code) {
            case 1:
                return oldCheckNum;
            case 2:
                return oldMemo;
            case 3:
                return oldPayee;
            case 4:
                return oldCategory;
            case 5:
                return QString();
            default:
                return std::nullopt;
        }
    };
    if (auto v = source(payeeFrom)) T.SetPayee(*v);
    if (auto v = source(memoFrom)) T.SetMemo(*v);
    if (auto v = source(checkNumFrom)) T.SetCheckNum(*v);
    if (auto v = source(categoryFrom)) T.SetRawCategory(*v);
}

}  // namespace ledgrove
