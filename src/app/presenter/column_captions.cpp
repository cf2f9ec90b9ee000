/*
 * Keeps one process-wide set of column captions and lets a translation overwrite single captions
 * by numeric id. The caption set lives in a function-local static, so it is built on first use,
 * and every accessor goes through storage(). translateColumnCaption looks the id up in a fixed
 * table that pairs each id with a pointer to one caption member.
 */
#include "app/presenter/column_captions.h"

namespace ledgrove {

namespace {

ColumnCaptions& storage()
{
    // Built on the first call; every later call returns this same object.
    static ColumnCaptions captions;
    return captions;
}

struct CaptionId {
    std::uint16_t id;
    QString ColumnCaptions::*field;
};

// Captions absent from this table keep their English default under every translation.
const CaptionId kCaptionIds[] = {
    {10017, &ColumnCaptions::rowNumber},
    {10018, &ColumnCaptions::accountName},
    {10019, &ColumnCaptions::date},
    {10020, &ColumnCaptions::amountIn},
    {10021, &ColumnCaptions::amountOut},
    {10022, &ColumnCaptions::amount},
    {10023, &ColumnCaptions::notes},
    {10052, &ColumnCaptions::fileName},
    {10053, &ColumnCaptions::uniqueTransactionId},
    {10062, &ColumnCaptions::checkNumber},
    {10064, &ColumnCaptions::debitCredit},
    {10067, &ColumnCaptions::accountNumber},
    {10068, &ColumnCaptions::balance},
    {10069, &ColumnCaptions::currency},
    {10070, &ColumnCaptions::accountType},
    {10071, &ColumnCaptions::bankId},
    {10072, &ColumnCaptions::payee},
    {10073, &ColumnCaptions::memo},
    {10074, &ColumnCaptions::cleared},
    {10075, &ColumnCaptions::address},
    {10076, &ColumnCaptions::category},
    {10077, &ColumnCaptions::reimburse},
    {10078, &ColumnCaptions::investmentAction},
    {10079, &ColumnCaptions::securityName},
    {10080, &ColumnCaptions::price},
    {10081, &ColumnCaptions::quantity},
    {10082, &ColumnCaptions::commission},
    {10312, &ColumnCaptions::securityId},
    {10313, &ColumnCaptions::ticker},
};

}  // namespace

ColumnCaptions& columnCaptions()
{
    return storage();
}

void resetColumnCaptions()
{
    // Assigning a fresh default object restores every caption at once, including those no id
    // reaches.
    storage() = ColumnCaptions();
}

bool translateColumnCaption(std::uint16_t id, const QString& value)
{
    // A linear search over the table; the first matching id wins.
    for (const CaptionId& c : kCaptionIds) {
        if (c.id == id) {
            // The pointer to member selects which caption field of the shared set receives the
            // value.
            storage().*(c.field) = value;
            return true;
        }
    }
    return false;
}

}  // namespace ledgrove
