#include "framework/zip/setup_unzip.h"

#include <QFile>
#include <algorithm>

#include "framework/zip/wide_file_stream.h"
#include "framework/zip/zip_archive.h"
#include "platform/error.h"
#include "platform/folders.h"

namespace ledgrove {

QString ExtractSetupExecutable(const QString& ArchivePath)
{
    const QString target = platform::changeFileExt(ArchivePath, QStringLiteral(".exe"));
    const QString entryName = platform::extractFileName(target);
    auto out = std::make_unique<TWFileStream>(target, fmCreate);
    // Only the user may read what will be run.
    out->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool ok = false;
    try {
        TZipArchive archive;
        archive.OpenArchive(ArchivePath);
        const std::uint32_t size = archive.ZipEntries().GetUncompressedSize(entryName);
        // A small archive may inflate to gigabytes: refused before a byte is written.
        if (size > kMaxSetupExecutableBytes) throw Error(QStringLiteral("The entry is too large"));
        std::unique_ptr<QIODevice> in = archive.OpenFile(entryName);
        if (!in) throw Error(QStringLiteral("No such entry"));
        // Exactly the recorded size: a longer stream is not read past it, so
        // the bytes written stay within the limit too.
        constexpr qint64 kPiece = 61440;
        QByteArray buffer(kPiece, Qt::Uninitialized);
        qint64 left = size;
        while (left > 0) {
            const qint64 want = std::min(left, kPiece);
            qint64 got = 0;
            while (got < want) {
                const qint64 n = in->read(buffer.data() + got, want - got);
                if (n <= 0) throw Error(QStringLiteral("The entry is shorter than recorded"));
                got += n;
            }
            if (out->write(buffer.constData(), want) != want)
                throw Error(QStringLiteral("Cannot write %1").arg(target));
            left -= want;
        }
        ok = out->flush();
    } catch (const std::exception&) {
        ok = false;
    }
    out->close();
    if (!ok) {
        out.reset();
        QFile::remove(target);
        return QString();
    }
    return target;
}

}  // namespace ledgrove
