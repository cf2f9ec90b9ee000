#pragma once

// Generated statements shared by the benchmarks: an OFX 2 bank statement of
// `n` transactions, written once per process into a scratch folder (the
// same shape bench/cli_convert.sh writes).

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace ledgrove::bench {

inline QTemporaryDir& workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// An OFX 2 bank statement with `n` transactions.
inline QString generateOfx(int n)
{
    const QString path = workDir().path() + QStringLiteral("/bench_%1.ofx").arg(n);
    if (QFile::exists(path)) return path;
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
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(out) != out.size()) return QString();
    return path;
}

}  // namespace ledgrove::bench
