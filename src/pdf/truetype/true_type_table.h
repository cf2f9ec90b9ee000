#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

#include "pdf/truetype/ttf_helpers.h"

namespace ledgrove {

class TrueTypeFont;

// One record of the table directory; the tag is held as ttfTag() gives it.
struct TableEntry {
    std::uint32_t tag = 0;
    std::uint32_t checkSum = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

// A table of the font buffer. A tag without a class of its own stays a plain
// table and is carried over byte for byte when the font is packed.
class TrueTypeTable : public TTF_Helpers {
public:
    explicit TrueTypeTable(const TableEntry& src) : entry(src) {}
    // Reads the 16-byte directory record at `entryOffset` of `buf`.
    static TableEntry readEntry(const QByteArray& buf, qint64 entryOffset);
    virtual ~TrueTypeTable() = default;
    TrueTypeTable(const TrueTypeTable&) = delete;
    TrueTypeTable& operator=(const TrueTypeTable&) = delete;

    std::uint32_t tag() const { return entry.tag; }
    void setTag(std::uint32_t v) { entry.tag = v; }
    std::uint32_t checkSum() const { return entry.checkSum; }
    void setCheckSum(std::uint32_t v) { entry.checkSum = v; }
    std::uint32_t offset() const { return entry.offset; }
    void setOffset(std::uint32_t v) { entry.offset = v; }
    std::uint32_t length() const { return entry.length; }
    void setLength(std::uint32_t v) { entry.length = v; }
    QString TAGLINE() const { return tagText(entry.tag); }
    const TableEntry& record() const { return entry; }

    // Bytes that packing writes for the table in place of its own; its
    // length and checksum follow them.
    void setData(const QByteArray& data);
    bool hasNewData() const { return hasNewData_; }

    virtual void Load(TrueTypeFont& font);
    // Writes the table into the font's pack buffer at `offset`, makes that its
    // offset and returns the next free offset.
    virtual std::uint32_t Save(TrueTypeFont& font, std::uint32_t offset);

    // Writes the record as a big-endian directory record; returns the offset after it.
    qint64 StoreDescriptor(QByteArray& buf, qint64 descriptorOffset) const;

protected:
    // The table's bytes must lie in the font buffer.
    void checkInBuffer(const TrueTypeFont& font) const;
    // Copies `length` bytes from the source buffer to `offset` of the pack
    // buffer, pads to a multiple of 4 with zeros; returns the padded end.
    std::uint32_t moveTo(TrueTypeFont& font, std::uint32_t offset, std::uint32_t length);

    TableEntry entry;

private:
    QByteArray newData_;
    bool hasNewData_ = false;
};

}  // namespace ledgrove
