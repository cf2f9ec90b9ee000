/*
 * Test helpers that build the statement table. addTransactionFields defines ten named columns,
 * appendRow writes one TestRow as a posted record, and fillGeneratedRows produces predictable rows
 * from an index. appendRow looks fields up by name, so addTransactionFields must run on the
 * dataset before any row is appended.
 */
#pragma once

// The statement table the transaction printer hands to the report, filled
// with generated rows, for the report and PDF tests.

#include <QString>

#include "platform/dates.h"
#include "report/report_dataset.h"

namespace ledgrove::test {

// Date and currency fields get 0 as their third argument and string fields get 255. The fourth
// argument is the column's caption text.
inline void addTransactionFields(TDataSet& ds)
{
    ds.AddField(QStringLiteral("tdate"), ftDate, 0, QStringLiteral("Date"));
    ds.AddField(QStringLiteral("amount"), ftCurrency, 0, QStringLiteral("Amount"));
    ds.AddField(QStringLiteral("inflow"), ftCurrency, 0, QStringLiteral("In"));
    ds.AddField(QStringLiteral("outflow"), ftCurrency, 0, QStringLiteral("Out"));
    ds.AddField(QStringLiteral("balance"), ftCurrency, 0, QStringLiteral("Balance"));
    ds.AddField(QStringLiteral("payee"), ftString, 255, QStringLiteral("Payee"));
    ds.AddField(QStringLiteral("memo"), ftString, 255, QStringLiteral("Memo"));
    ds.AddField(QStringLiteral("category"), ftString, 255, QStringLiteral("Category"));
    ds.AddField(QStringLiteral("checknum"), ftString, 255, QStringLiteral("Check #"));
    ds.AddField(QStringLiteral("filename"), ftString, 255, QStringLiteral("File Name"));
}

// Only inflow and outflow are stored; appendRow derives amount from them and always sets category
// itself. date is a day number as returned by encodeDate, and file defaults to a fixed statement
// name.
struct TestRow {
    double date = 0;
    double in = 0;
    double out = 0;
    double balance = 0;
    QString payee;
    QString memo;
    QString checknum;
    QString file = QStringLiteral("statement.ofx");
};

// Every one of the ten fields is set between Append and Post. amount is in minus out, so a row
// with in 3 and out 0 stores 3.
inline void appendRow(TDataSet& ds, const TestRow& r)
{
    ds.Append();
    ds.FieldByName(QStringLiteral("tdate")).SetAsDateTime(r.date);
    ds.FieldByName(QStringLiteral("amount")).SetAsFloat(r.in - r.out);
    ds.FieldByName(QStringLiteral("inflow")).SetAsFloat(r.in);
    ds.FieldByName(QStringLiteral("outflow")).SetAsFloat(r.out);
    ds.FieldByName(QStringLiteral("balance")).SetAsFloat(r.balance);
    ds.FieldByName(QStringLiteral("payee")).SetAsString(r.payee);
    ds.FieldByName(QStringLiteral("memo")).SetAsString(r.memo);
    ds.FieldByName(QStringLiteral("category")).SetAsString(QStringLiteral("Misc"));
    ds.FieldByName(QStringLiteral("checknum")).SetAsString(r.checknum);
    ds.FieldByName(QStringLiteral("filename")).SetAsString(r.file);
    ds.Post();
}

// Row i (0-based): 1.00 * (i + 1) in on even rows, out on odd rows, a
// running balance, a payee and a memo.
inline void fillGeneratedRows(TDataSet& ds, int count)
{
    // balance accumulates across the loop, so each row carries the running total of all rows up to
    // and including itself.
    double balance = 0;
    for (int i = 0; i < count; ++i) {
        TestRow r;
        // Adding i to the encoded day number moves one calendar day per row, starting from the
        // first of January.
        r.date = platform::encodeDate(2024, 1, 1) + i;
        (i % 2 == 0 ? r.in : r.out) = i + 1;
        // Tracing rows 0 to 3 gives +1, -2, +3 and -4, so the balances are 1, -1, 2 and -2.
        balance += r.in - r.out;
        r.balance = balance;
        r.payee = QStringLiteral("Payee %1").arg(i);
        r.memo = QStringLiteral("Memo %1").arg(i);
        // Check numbers run 1000, 1001 and so on, one per row.
        r.checknum = QString::number(1000 + i);
        appendRow(ds, r);
    }
}

}  // namespace ledgrove::test
