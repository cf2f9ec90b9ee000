#pragma once

// The one entry for reading a statement file: the file name's extension
// picks the reader.

#include <QString>
#include <QStringList>
#include <cstdint>

#include "statements/readers/read_outcome.h"
#include "statements/readers/reader_callbacks.h"

namespace ledgrove {

enum class StatementReaderKind { None, Ofx, Qif };

// The reader for a file name. The upper-cased extension followed by "," is
// searched in "OFX,QFX,OFC,QBO,ASO,", so a name without extension and the
// tails of those extensions (X, FX, C, ...) go to the OFX reader as well;
// QIF and QMTF go to the QIF reader; anything else to none.
StatementReaderKind StatementReaderFor(const QString& filename);

// Whether the extension is one the statement formats use (OFX, QFX, QBO,
// OFC, ASO, QIF, QMTF), rather than one the reader test merely lets through.
bool isStatementFileType(const QString& filename);

// Reads the file's (decoded) lines with the reader its name picks and
// returns the number of transactions kept; 0 when no reader applies, in
// which case no callback is called. The OFX reader uses only the lines, the
// name, LoadCallback and ViewCallback. `outcome`, when given, receives how
// the chosen reader's read ended (Whole when no reader applies);
// `statementBegun`, whether the OFX reader began a statement (false for
// every other reader).
std::int32_t ParseStatementStrings(const QStringList& list, const QString& filename,
                                   const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback,
                                   const TImportCategoryItemCallback& ViewCategoryCallback,
                                   const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                   const TImportResetCallback& ResetCallback,
                                   const QString& aDateFormat, const QString& aCurrency,
                                   ReadOutcome* outcome = nullptr, bool* statementBegun = nullptr);

}  // namespace ledgrove
