#pragma once

// The standard security handler, revision 3 with a 128-bit RC4 key.

#include <QByteArray>
#include <cstdint>

namespace ledgrove {

enum TPDFEncBit : std::uint8_t {
    ePrint = 1,
    eModify = 2,
    eCopy = 4,
    eAnnot = 8,
};
using TPDFEncBits = std::uint8_t;
inline constexpr TPDFEncBits kAllPdfEncBits = ePrint | eModify | eCopy | eAnnot;

// The 32 bytes passwords are padded with.
const QByteArray& PasswordPadding();
// Exactly 32 bytes: the password cut to 32 and filled up with the padding.
QByteArray PaddedPassword(const QByteArray& password);
// P: (flags & 15) * 4 - 64.
std::int32_t PermissionValue(TPDFEncBits flags);

struct PdfSecurityKeys {
    QByteArray OPass;   // /O, 32 bytes
    QByteArray UPass;   // /U, 32 bytes
    QByteArray EncKey;  // document key, 16 bytes
};

// `fileId` is the 32-hex-digit file identifier.
PdfSecurityKeys ComputeSecurityKeys(const QByteArray& ownerPassword, const QByteArray& userPassword,
                                    std::int32_t permission, const QByteArray& fileId);

// MD5 of the document key, the object number's three low bytes and
// generation 0.
QByteArray ObjectKey(const QByteArray& encKey, int objectNumber);
// RC4 with the object's key; the length is unchanged.
QByteArray EncryptBytes(const QByteArray& encKey, int objectNumber, const QByteArray& data);

}  // namespace ledgrove
