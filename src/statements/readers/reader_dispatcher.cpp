#include "statements/readers/reader_dispatcher.h"

#include "platform/text.h"
#include "statements/readers/ofx_reader.h"
#include "statements/readers/qif_reader.h"
#include "statements/readers/statement_file_name.h"

namespace ledgrove {

StatementReaderKind StatementReaderFor(const QString& filename)
{
    const QString ext = statementFileExtension(filename);
    if (platform::pos(ext + QLatin1Char(','), QStringLiteral("OFX,QFX,OFC,QBO,ASO,")) > 0)
        return StatementReaderKind::Ofx;
    if (ext == QLatin1String("QIF") || ext == QLatin1String("QMTF"))
        return StatementReaderKind::Qif;
    return StatementReaderKind::None;
}

bool isStatementFileType(const QString& filename)
{
    static const QStringList types = {"OFX", "QFX", "QBO", "OFC", "ASO", "QIF", "QMTF"};
    return types.contains(statementFileExtension(filename));
}

std::int32_t ParseStatementStrings(const QStringList& list, const QString& filename,
                                   const TLoadCallback& LoadCallback,
                                   const TImportItemCallback& ViewCallback,
                                   const TImportCategoryItemCallback& ViewCategoryCallback,
                                   const TImportMemorizedItemCallback& ViewMemorizedCallback,
                                   const TImportResetCallback& ResetCallback,
                                   const QString& aDateFormat, const QString& aCurrency,
                                   ReadOutcome* outcome)
{
    if (outcome) *outcome = ReadOutcome::Whole;
    switch (StatementReaderFor(filename)) {
        case StatementReaderKind::Ofx:
            return TOFXParser::ParseStrings(list, filename, LoadCallback, ViewCallback, outcome);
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
