/*
 * Holds the plain records read from a QIF category list and from memorized transactions.
 * TParsedCategory is a value holder whose getters return exactly what the setters stored.
 * TParsedMemorized inherits every constructor, the account ownership rules and the split links of
 * TParsedTransaction, and adds seven texts that are stored and returned as given. Because it has
 * members of its own, its size differs from TParsedTransaction's, so its allocations go to the
 * general allocator rather than the transaction pool.
 */
#pragma once

// A category of a QIF category list and the memorized-transaction record.

#include <QString>
#include <cstdint>

#include "statements/model/parsed_transaction.h"

namespace ledgrove {

class TParsedCategory {
public:
    // Starts with type "E", a zero row and budget, no tax flag and empty texts.
    TParsedCategory();

    std::int32_t Row() const { return FRow; }
    void SetRow(std::int32_t v) { FRow = v; }
    const QString& Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    const QString& Description() const { return FDescription; }
    void SetDescription(const QString& v) { FDescription = v; }
    // "E" (expense) unless the file says "I" (income).
    const QString& CategoryType() const { return FCategoryType; }
    void SetCategoryType(const QString& v) { FCategoryType = v; }
    double Budget() const { return FBudget; }
    void SetBudget(double v) { FBudget = v; }
    bool Tax() const { return FTax; }
    void SetTax(bool v) { FTax = v; }
    const QString& TaxSchedule() const { return FTaxSchedue; }
    void SetTaxSchedule(const QString& v) { FTaxSchedue = v; }

private:
    QString FName;
    QString FDescription;
    QString FCategoryType;
    bool FTax = false;
    double FBudget = 0;
    QString FTaxSchedule;
    QString FTaxSchedue;
    std::int32_t FRow = 0;
};

// A transaction with seven extra texts; the setters do not touch.
class TParsedMemorized : public TParsedTransaction {
public:
    using TParsedTransaction::TParsedTransaction;

    const QString& A1() const { return FA1; }
    void SetA1(const QString& v) { FA1 = v; }
    const QString& A2() const { return FA2; }
    void SetA2(const QString& v) { FA2 = v; }
    const QString& A3() const { return FA3; }
    void SetA3(const QString& v) { FA3 = v; }
    const QString& A4() const { return FA4; }
    void SetA4(const QString& v) { FA4 = v; }
    const QString& A5() const { return FA5; }
    void SetA5(const QString& v) { FA5 = v; }
    const QString& A6() const { return FA6; }
    void SetA6(const QString& v) { FA6 = v; }
    const QString& A7() const { return FA7; }
    void SetA7(const QString& v) { FA7 = v; }

private:
    QString FA2;
    QString FA3;
    QString FA1;
    QString FA6;
    QString FA7;
    QString FA4;
    QString FA5;
};

}  // namespace ledgrove
