#pragma once

// A file stream opened by a UTF-16 name with numeric open modes:
// fmCreate creates or empties the file for reading and writing; otherwise
// the low two bits choose read, write or both, bits 4 to 7 the sharing
// (which Linux does not enforce, so it is only validated).

#include <QFile>
#include <cstdint>

namespace ledgrove {

constexpr std::uint16_t fmCreate = 0xFF00;
constexpr std::uint16_t fmOpenRead = 0x0000;
constexpr std::uint16_t fmOpenWrite = 0x0001;
constexpr std::uint16_t fmOpenReadWrite = 0x0002;

class TWFileStream : public QFile {
public:
    // Throws "Cannot create file %s" / "Cannot open file %s".
    TWFileStream(const QString& FileName, std::uint16_t Mode);
};

}  // namespace ledgrove
