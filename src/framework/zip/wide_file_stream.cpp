/*
 * Opens the file in the constructor and throws Error when it cannot, so a constructed stream is
 * always open in the mode its number asked for.
 */
#include "framework/zip/wide_file_stream.h"

#include "platform/error.h"

namespace ledgrove {

TWFileStream::TWFileStream(const QString& FileName, std::uint16_t Mode) : QFile(FileName)
{
    if (Mode == fmCreate) {
        if (!open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw Error(QStringLiteral("Cannot create file %1").arg(FileName));
        return;
    }
    const int access = Mode & 3;
    const int sharing = (Mode >> 4) & 0xF;
    static constexpr QIODevice::OpenMode kAccess[] = {QIODevice::ReadOnly, QIODevice::WriteOnly,
                                                      QIODevice::ReadWrite};
    // Access 3 has no entry in kAccess and is rejected before indexing, like any sharing value
    // above 4.
    if (access == 3 || sharing > 4 || !open(kAccess[access]))
        throw Error(QStringLiteral("Cannot open file %1").arg(FileName));
}

}  // namespace ledgrove
