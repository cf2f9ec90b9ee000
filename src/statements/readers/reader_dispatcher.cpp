/*
 * Maps a statement file name's extension to one of two readers and passes the decoded lines and
 * callbacks on to it. StatementReaderFor picks the route. ParseStatementStrings writes defaults
 * into both out-parameters and then dispatches, so a name with no reader still reports Whole and
 * not begun. isStatementFileType is the stricter test: the extension must equal a listed type
 * exactly.
 */
#include "statements/readers/reader_dispatcher.h"

#include "platform/text.h"
#include "statements/readers/ofx_reader.h"
#include "statements/readers/qif_reader.h"
#include "statements/readers/statement_file_name.h"

namespace ledgrove {

namespace {

// Both uses read this list: the exact test in isStatementFileType and the comma-joined text
// searched in StatementReaderFor. An extension added here is matched both ways.
const QStringList kOfxTypes = {"OFX", "QFX", "OFC", "QBO", "ASO"};
const QStringList kQifTypes = {"QIF", "QMTF"};

}  // namespace

StatementReaderKind StatementReaderFor(const QString& filename)
{
    const QString ext = statementFileExtension(filename);
    // Searched as a substring, so a part of an OFX type ("FX", "O", none)
    // goes to the OFX reader too.
    static const QString ofxSearch = kOfxTypes.join(QLatin1Char(',')) + QLatin1Char(',');
    // Example: "QFX" becomes "QFX,", found at position 5. A tail such as "FX," is found too, so it
    // also goes to the OFX reader.
    if (platform::pos(ext + QLatin1Char(','), ofxSearch) > 0) return StatementReaderKind::Ofx;
    // Tried only after the OFX search, and compared whole, so "IF" or "Q" matches neither list and
    // gives None.
    if (kQifTypes.contains(ext)) return StatementReaderKind::Qif;
    return StatementReaderKind::None;
}

bool isStatementFileType(const QString& filename)
{
    const QString ext = statementFileExtension(filename);
    return kOfxTypes.contains(ext) || kQifTypes.contains(ext);
}

std::int32_t ParseStatementStrings(const QStringList& list, const QString& filename,
                                   const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback,
                                   const TImportCategoryItemCallback& ViewCategoryCallback,
                                   const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                   const TImportResetCallback& ResetCallback,
                                   const QString& aDateFormat, const QString& aCurrency,
                                   ReadOutcome* outcome, bool* statementBegun)
{
    // Written before the switch so that the None branch, which calls no reader, still leaves
    // defined values in both out-parameters.
    if (outcome) *outcome = ReadOutcome::Whole;
    if (statementBegun) *statementBegun = false;
    switch (StatementReaderFor(filename)) {
        case StatementReaderKind::Ofx:
            // statementBegun reaches only this reader, so for a QIF file it keeps the false
            // written above.
            return TOFXParser::ParseStrings(list, filename, LoadCallback, ViewCallback, outcome,
                                            statementBegun);
        case StatementReaderKind::Qif:
            return TQIFParser::ParseStrings(list, filename, LoadCallback, ViewCallback,
                                            ViewCategoryCallback, ViewMemorizedCallback,
                                            ResetCallback, aDateFormat, aCurrency, outcome);
        case StatementReaderKind::None:
            break;
    }
    return 0;
}

}  // namespace ledgrove
