#pragma once

// Caption texts of the list columns and CSV header rows. The row builders
// read them every time they build a header, so a translation shows at the
// next header build. Equal defaults in different groups are independent
// variables.

#include <QString>
#include <cstdint>

namespace ledgrove {

struct ColumnCaptions {
    // Transaction and account group.
    QString rowNumber = QStringLiteral("Row #");
    QString date = QStringLiteral("Date");
    QString payee = QStringLiteral("Payee");
    QString amount = QStringLiteral("Amount");
    QString amountIn = QStringLiteral("In");
    QString amountOut = QStringLiteral("Out");
    QString balance = QStringLiteral("Balance");
    QString currency = QStringLiteral("Currency");
    QString memo = QStringLiteral("Memo");
    QString checkNumber = QStringLiteral("Check #");
    QString uniqueTransactionId = QStringLiteral("Unique Trans. ID");
    QString debitCredit = QStringLiteral("DEBIT/CREDIT");
    QString investmentAction = QStringLiteral("Investment Action");
    QString securityId = QStringLiteral("Security ID");
    QString securityName = QStringLiteral("Security Name");
    QString ticker = QStringLiteral("Ticker");
    QString price = QStringLiteral("Price");
    QString quantity = QStringLiteral("Quantity of Shares");
    QString commission = QStringLiteral("Commission");
    QString tradeDate = QStringLiteral("Trade Date");
    QString sellType = QStringLiteral("Sell Type");
    QString buyType = QStringLiteral("Buy Type");
    QString initiated = QStringLiteral("Initiated");
    QString settleDate = QStringLiteral("Settle Date");
    QString accountNumber = QStringLiteral("Account #");
    QString accountType = QStringLiteral("Account Type");
    QString fileName = QStringLiteral("FileName");
    // Written by the translation, shown by no list of this program.
    QString accountName = QStringLiteral("Account Name");
    QString notes = QStringLiteral("Notes");
    QString bankId = QStringLiteral("Bank ID");
    QString cleared = QStringLiteral("Cleared");
    QString address = QStringLiteral("Address");
    QString category = QStringLiteral("Category");
    QString reimburse = QStringLiteral("Reimburse");

    // Split and category group.
    QString split = QStringLiteral("Split");
    QString splitIn = QStringLiteral("Split In");
    QString splitOut = QStringLiteral("Split Out");
    QString categoryName = QStringLiteral("Name");
    QString categoryDescription = QStringLiteral("Description");
    QString categoryType = QStringLiteral("Type");
    QString budget = QStringLiteral("Budget");
    QString tax = QStringLiteral("Tax");
    QString taxSchedule = QStringLiteral("Tax Schedule");

    // Memorized group.
    QString memorizedRow = QStringLiteral("Row");
    QString memorizedType = QStringLiteral("Type");
};

// The process-wide captions (mutable: the main window's translation writes
// them).
ColumnCaptions& columnCaptions();
// Back to the English defaults (tests, program end).
void resetColumnCaptions();

// Sets the caption that language id `id` of the main window's section
// replaces; false when `id` names no caption.
bool translateColumnCaption(std::uint16_t id, const QString& value);

}  // namespace ledgrove
