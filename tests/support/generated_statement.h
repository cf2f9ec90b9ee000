#pragma once

// A generated OFX 2 bank statement of `n` transactions, as the benchmarks,
// bench/cli_convert.sh and the memory test of the conversion use it: dates
// over a year, debits and every seventh a credit, a check number on every
// fifth, 1,500 payees and a memo per transaction.

#include <QByteArray>

namespace ledgrove::test {

inline QByteArray generatedOfxStatement(int n)
{
    QByteArray out;
    out.reserve(n * 260 + 1024);
    out +=
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<?OFX OFXHEADER=\"200\" VERSION=\"211\" SECURITY=\"NONE\"?>\n"
        "<OFX><BANKMSGSRSV1><STMTTRNRS><TRNUID>1</TRNUID><STMTRS><CURDEF>USD</CURDEF>\n"
        "<BANKACCTFROM><BANKID>121000248</BANKID><ACCTID>1234567</ACCTID>"
        "<ACCTTYPE>CHECKING</ACCTTYPE></BANKACCTFROM>\n<BANKTRANLIST>\n";
    for (int i = 0; i < n; ++i) {
        const int day = 1 + i % 28, month = 1 + (i / 28) % 12;
        const bool credit = i % 7 == 0;
        out += "<STMTTRN><TRNTYPE>";
        out += credit ? "CREDIT" : "DEBIT";
        out += "</TRNTYPE><DTPOSTED>2023";
        out += QByteArray::number(month).rightJustified(2, '0');
        out += QByteArray::number(day).rightJustified(2, '0');
        out += "</DTPOSTED><TRNAMT>";
        if (!credit) out += '-';
        out += QByteArray::number(1 + i % 997) + '.' + QByteArray::number(10 + i % 89);
        out += "</TRNAMT><FITID>F" + QByteArray::number(i) + "</FITID>";
        if (i % 5 == 0) out += "<CHECKNUM>" + QByteArray::number(100000 + i) + "</CHECKNUM>";
        out += "<NAME>Payee " + QByteArray::number(i % 1500) + ", Store</NAME>";
        out += "<MEMO>Purchase number " + QByteArray::number(i) + "</MEMO></STMTTRN>\n";
    }
    out +=
        "</BANKTRANLIST><LEDGERBAL><BALAMT>1000.00</BALAMT><DTASOF>20231231</DTASOF>"
        "</LEDGERBAL></STMTRS></STMTTRNRS></BANKMSGSRSV1></OFX>\n";
    return out;
}

}  // namespace ledgrove::test
