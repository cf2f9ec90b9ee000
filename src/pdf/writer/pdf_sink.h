#pragma once

// Byte sinks the writer emits into: the output document (a caller's device
// or an atomically saved file) and in-memory buffers such as page content.

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

namespace ledgrove {

namespace platform {
class AtomicFile;
}

class PdfSink {
public:
    virtual ~PdfSink() = default;
    virtual void write(const char* data, qint64 size) = 0;
    // Bytes from the start of the document (or buffer).
    virtual qint64 position() const = 0;
    void write(const QByteArray& data) { write(data.constData(), data.size()); }
};

class PdfBuffer final : public PdfSink {
public:
    void write(const char* data, qint64 size) override;
    qint64 position() const override { return bytes.size(); }
    using PdfSink::write;
    QByteArray bytes;
};

// A caller's device, written from its current position; not owned.
class PdfDeviceSink final : public PdfSink {
public:
    explicit PdfDeviceSink(QIODevice& device);
    void write(const char* data, qint64 size) override;
    qint64 position() const override { return base_ + written_; }
    using PdfSink::write;

private:
    QIODevice& device_;
    qint64 base_ = 0;
    qint64 written_ = 0;
};

// A file that replaces its target only on commit().
class PdfFileSink final : public PdfSink {
public:
    explicit PdfFileSink(const QString& path);  // throws when it can't be created
    ~PdfFileSink() override;
    void write(const char* data, qint64 size) override;
    qint64 position() const override;
    using PdfSink::write;
    void commit();

private:
    std::unique_ptr<platform::AtomicFile> file_;
    QByteArray pending_;  // small writes are gathered before they reach the file
};

}  // namespace ledgrove
