/*
 * Derives the revision 3 security values from the two passwords, the permission value and the file
 * identifier, and encrypts object data with per-object keys. ComputeSecurityKeys makes /O first
 * because the document key's hash takes /O as input, then encrypts /U with that key. ObjectKey and
 * EncryptBytes need only the 16-byte document key and an object number.
 */
#include "pdf/writer/pdf_security.h"

#include "pdf/crypto/md5.h"
#include "pdf/crypto/rc4.h"

namespace ledgrove {

namespace {

QByteArray xorKey(const QByteArray& key, int value)
{
    QByteArray k = key;
    for (char& c : k) c = char(static_cast<unsigned char>(c) ^ value);
    return k;
}

// RC4 with the key, then 19 more passes with the key XOR 1..19.
QByteArray rc4Rounds(const QByteArray& key, QByteArray data)
{
    data = rc4Crypt(key, data);
    for (int i = 1; i <= 19; ++i) data = rc4Crypt(xorKey(key, i), data);
    return data;
}

QByteArray md5Rehash(QByteArray digest)
{
    for (int i = 0; i < 50; ++i) digest = Md5Bytes(digest);
    return digest;
}

}  // namespace

const QByteArray& PasswordPadding()
{
    static const QByteArray padding =
        QByteArray::fromHex("28BF4E5E4E758A4164004E56FFFA01082E2E00B6D0683E802F0CA9FE6453697A");
    return padding;
}

QByteArray PaddedPassword(const QByteArray& password)
{
    QByteArray p = password.left(32);
    // An empty password becomes the whole padding; one of 40 bytes is cut to 32 and takes no
    // padding.
    p += PasswordPadding().left(32 - p.size());
    return p;
}

std::int32_t PermissionValue(TPDFEncBits flags)
{
    // Example: ePrint | eCopy is 5, and 5 * 4 - 64 = -44; the -64 sets every bit from the seventh
    // up.
    return std::int32_t(flags & 15) * 4 - 64;
}

PdfSecurityKeys ComputeSecurityKeys(const QByteArray& ownerPassword, const QByteArray& userPassword,
                                    std::int32_t permission, const QByteArray& fileId)
{
    PdfSecurityKeys keys;
    const QByteArray userPadded = PaddedPassword(userPassword);
    const QByteArray idBytes = QByteArray::fromHex(fileId);

    const QByteArray ownerKey = md5Rehash(Md5Bytes(PaddedPassword(ownerPassword)));
    keys.OPass = rc4Rounds(ownerKey, userPadded);

    TMD5 md5;
    md5.Update(userPadded);
    md5.Update(keys.OPass);
    const auto p = std::uint32_t(permission);
    // P enters the hash low byte first, so -4 is hashed as FC FF FF FF.
    const char pBytes[4] = {char(p & 0xFF), char((p >> 8) & 0xFF), char((p >> 16) & 0xFF),
                            char((p >> 24) & 0xFF)};
    md5.Update(pBytes, 4);
    md5.Update(idBytes);
    md5.Finalize();
    keys.EncKey = md5Rehash(md5.DigestBytes());

    md5.Init();
    md5.Update(PasswordPadding());
    md5.Update(idBytes);
    md5.Finalize();
    // The 16-byte encrypted digest is filled up to the 32 bytes of /U with zeros.
    keys.UPass = rc4Rounds(keys.EncKey, md5.DigestBytes()) + QByteArray(16, '\0');
    return keys;
}

QByteArray ObjectKey(const QByteArray& encKey, int objectNumber)
{
    QByteArray data = encKey;
    const auto n = std::uint32_t(objectNumber);
    // Object 300 adds 2C 01 00, then two zero bytes for generation 0, so 21 bytes go into the MD5.
    data += char(n & 0xFF);
    data += char((n >> 8) & 0xFF);
    data += char((n >> 16) & 0xFF);
    data += '\0';
    data += '\0';
    return Md5Bytes(data);
}

QByteArray EncryptBytes(const QByteArray& encKey, int objectNumber, const QByteArray& data)
{
    return rc4Crypt(ObjectKey(encKey, objectNumber), data);
}

}  // namespace ledgrove
