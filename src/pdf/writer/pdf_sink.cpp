/*
 * Implements the byte sinks: an in-memory buffer, a caller's device and an atomically saved file.
 * Each position() counts the bytes handed in, the device sink from the device's starting position.
 * The file sink gathers small writes in pending_ and flushes them only when they grow large or on
 * commit(); bytes still pending when it is destroyed are never written.
 */
#include "pdf/writer/pdf_sink.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>

#include "platform/atomic_file.h"
#include "platform/error.h"

namespace ledgrove {

namespace {
constexpr qsizetype kFlushSize = 1 << 16;
}

void PdfBuffer::write(const char* data, qint64 size)
{
    // Copied in by hand: QByteArray::append takes the long way for the many
    // short pieces a page's content is made of.
    if (size <= 0) return;
    const qsizetype old = bytes.size();
    const qsizetype needed = old + qsizetype(size);
    // Doubling keeps many small appends amortized linear; the max covers a piece larger than the
    // doubled capacity.
    if (bytes.capacity() < needed) bytes.reserve(std::max(needed, 2 * bytes.capacity()));
    bytes.resize(needed);
    std::memcpy(bytes.data() + old, data, size_t(size));
}

PdfDeviceSink::PdfDeviceSink(QIODevice& device)
    : device_(device), base_(device.isSequential() ? 0 : device.pos())
{
}

void PdfDeviceSink::write(const char* data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // The device may take only part of the piece; the rest is retried until all of it is
        // written or a write returns 0 or less.
        const qint64 n = device_.write(data + done, size - done);
        if (n <= 0)
            throw Error(
                QStringLiteral("Cannot write the PDF document: %1").arg(device_.errorString()));
        done += n;
    }
    written_ += size;
}

PdfFileSink::PdfFileSink(const QString& path) : file_(std::make_unique<platform::AtomicFile>(path))
{
}

PdfFileSink::~PdfFileSink() = default;

void PdfFileSink::write(const char* data, qint64 size)
{
    // A large piece (a page's stream) goes to the file as it is.
    if (size >= kFlushSize) {
        // Gathered bytes go out first so the file keeps the order of the writes.
        if (!pending_.isEmpty()) {
            file_->write(pending_);
            pending_.clear();
        }
        file_->write(data, size);
        return;
    }
    pending_.append(data, size);
    if (pending_.size() >= kFlushSize) {
        file_->write(pending_);
        pending_.clear();
    }
}

qint64 PdfFileSink::position() const
{
    return file_->size() + pending_.size();
}

void PdfFileSink::commit()
{
    if (!pending_.isEmpty()) {
        file_->write(pending_);
        pending_.clear();
    }
    file_->commit();
}

}  // namespace ledgrove
