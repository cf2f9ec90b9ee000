/*
 * Builds a save box's proposed file from the statement's path and the last saved path.
 */
#include "app/report/output_file_name.h"

#include "platform/folders.h"

namespace ledgrove {

QString ProposedOutput::path() const
{
    if (fileName.isEmpty() || folder.isEmpty()) return fileName;
    return platform::includeTrailingSeparator(folder) + fileName;
}

ProposedOutput ProposeOutputFile(const QString& statement, const QString& lastSaved,
                                 const QString& ext)
{
    ProposedOutput out;
    // Before any save the stem keeps the statement's folder, so "/a/stmt.qif" gives "/a/stmt";
    // after one, only "stmt" is kept, to be placed in lastSaved's folder.
    const QString stem = lastSaved.isEmpty() ? platform::changeFileExt(statement, QString())
                                             : platform::changeFileExt(
                                                   platform::extractFileName(statement), QString());
    if (!stem.isEmpty()) out.fileName = stem + u'.' + ext;
    out.folder = platform::extractFilePath(lastSaved);
    return out;
}

}  // namespace ledgrove
