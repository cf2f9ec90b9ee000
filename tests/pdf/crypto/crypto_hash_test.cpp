/*
 * Checks TCryptoHash, whose factory picks a hash by its exact name, against known digests for MD5,
 * SHA1 and Whirlpool, and against a reference computed in the test for Jenkins. It also checks
 * that pushing data in pieces, pushing a stream or calling the one-shot Hash all give the same
 * digest. Further cases cover the error texts for an unknown name and for a digest buffer that is
 * too long, and check that the separate TMD5 class agrees with the factory's MD5.
 */
#include "pdf/crypto/crypto_hash.h"

#include <gtest/gtest.h>

#include <QBuffer>

#include "pdf/crypto/md5.h"

namespace ledgrove {
namespace {

// Creates the named hash, sizes the buffer from DigestSize, pushes the whole message in one call
// and returns the digest as lowercase hex, so each case compares as text.
QByteArray digestOf(const QString& name, const QByteArray& data)
{
    auto h = TCryptoHash::Create(name);
    EXPECT_TRUE(h);
    QByteArray out(h->DigestSize(), '\0');
    h->Push(data.constData(), std::size_t(data.size()));
    h->GetDigest(out.data(), int(out.size()));
    return out.toHex();
}

TEST(CryptoHash, KnownAnswers)
{
    struct Case {
        const char* name;
        QByteArray message;
        const char* hex;
    };
    // A million 'a' bytes run through many full blocks, so the length counter is tested well past
    // a single block.
    const QByteArray million(1000000, 'a');
    const Case cases[] = {
        {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"MD5", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"SHA1", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"SHA1", million, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {"Whirlpool", "",
         "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a7"
         "3e83be698b288febcf88e3e03c4f0757ea8964e59b63d93708b138cc42a66eb3"},
        {"Whirlpool", "abc",
         "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c"
         "7181eebdb6c57e277d0e34957114cbd6c797fc9d95d8b582d225292076d4eef5"},
    };
    for (const Case& c : cases) {
        // The trace shows at most the first 20 bytes of the message, which keeps the million-byte
        // case readable.
        SCOPED_TRACE(std::string(c.name) + " of " + c.message.left(20).toStdString());
        EXPECT_EQ(digestOf(QString::fromLatin1(c.name), c.message), QByteArray(c.hex));
    }
}

TEST(CryptoHash, JenkinsMixesThePaddedMessage)
{
    // Reference of the one-at-a-time mix over the message, 0x80, zero fill
    // and a 32-byte little-endian bit count (here only the low byte: 24).
    QByteArray padded = "abc";
    padded += char(0x80);
    padded += QByteArray(64 - padded.size(), '\0');
    // The message is 3 bytes, then 0x80, then zeros up to 64 bytes. The count starts at offset 32,
    // so its 32 bytes end the block, and 3 bytes times 8 gives 24 in the low byte.
    padded[32] = char(24);
    std::uint32_t h = 0;
    // Each byte is added and then mixed with a left shift by 10 and a right shift by 6; the three
    // steps after the loop are the final mix.
    for (char ch : padded) {
        h += std::uint8_t(ch);
        h += h << 10;
        h ^= h >> 6;
    }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    // The four bytes are read straight from the integer's memory, so the expected digest is h in
    // host byte order.
    const QByteArray expected = QByteArray::fromRawData(reinterpret_cast<const char*>(&h), 4);
    EXPECT_EQ(digestOf("Jenkins", "abc"), expected.toHex());
}

TEST(CryptoHash, PiecesStreamsAndResetGiveTheSameDigest)
{
    QByteArray data;
    // The data are 80 bytes of i*7 truncated to a char, so they cross one 64-byte block boundary
    // and wrap past 255 from i = 37 on.
    for (int i = 0; i < 80; ++i) data += char(i * 7);
    for (const char* name : {"MD5", "SHA1", "Whirlpool", "Jenkins"}) {
        SCOPED_TRACE(name);
        const QByteArray whole = digestOf(name, data);
        auto h = TCryptoHash::Create(name);
        QByteArray out(h->DigestSize(), '\0');
        // A 40 + 40 split makes the first push leave a partial block that the second push has to
        // complete.
        h->Push(data.constData(), 40);
        h->Push(data.constData() + 40, 40);
        h->GetDigest(out.data(), int(out.size()));
        EXPECT_EQ(out.toHex(), whole);

        // Reset must return the state to empty; otherwise the stream's bytes would be added on top
        // of the earlier 80.
        h->Reset();
        QBuffer stream(&data);
        stream.open(QIODevice::ReadOnly);
        stream.seek(17);  // pushing a stream starts at its beginning
        h->Push(stream);
        h->GetDigest(out.data(), int(out.size()));
        EXPECT_EQ(out.toHex(), whole);

        QByteArray viaHash(h->DigestSize(), '\0');
        // The static Hash takes the name and the output size and fills the buffer in one call,
        // with no object kept.
        TCryptoHash::Hash(name, viaHash.data(), int(viaHash.size()), data);
        EXPECT_EQ(viaHash.toHex(), whole);
    }
}

TEST(CryptoHash, NamesAndSizesAreChecked)
{
    // Names are matched exactly, so lowercase md5 and the hyphenated SHA-1 both give null instead
    // of a hash.
    EXPECT_EQ(TCryptoHash::Create("md5"), nullptr);
    EXPECT_EQ(TCryptoHash::Create("SHA-1"), nullptr);
    char digest[20];
    try {
        // Unlike Create, which returns null, Hash throws ECryptoHashUnknown for an unknown name
        // and puts the name as typed into the message.
        TCryptoHash::Hash("md5", digest, 16, QByteArray("abc"));
        FAIL() << "no error";
    } catch (const ECryptoHashUnknown& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Hash function md5 is unknown"));
    }
    TCryptoMD5 md5;
    try {
        // Asking for 20 bytes from the 16-byte MD5 digest raises the general Error with the text
        // Assertion failure.
        md5.GetDigest(digest, 20);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Assertion failure"));
    }
}

TEST(Md5, SecurityHandlerClassMatchesTheDigestClass)
{
    EXPECT_EQ(Md5Hex("abc"), QByteArray("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(Md5Hex(""), QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    // Lengths around the padding boundary, fed in uneven pieces.
    for (int n : {55, 56, 63, 64, 65, 119, 120, 1000}) {
        SCOPED_TRACE(n);
        // 55 bytes is the most that fits in one 64-byte block together with the 0x80 and the
        // 8-byte length; 56 needs a second block, and 119 and 120 repeat that edge one block
        // later.
        QByteArray data(n, '\0');
        // Each position holds a different byte, so a chunk placed wrongly would change the digest.
        for (int i = 0; i < n; ++i) data[i] = char(i * 31 + 5);
        TMD5 md5;
        // A 3-byte first update leaves the internal buffer unaligned, so the second update has to
        // fill it across every block boundary.
        md5.Update(data.constData(), 3);
        md5.Update(data.constData() + 3, std::size_t(n - 3));
        md5.Finalize();
        EXPECT_EQ(md5.DigestBytes().toHex(), digestOf("MD5", data));
    }
}

}  // namespace
}  // namespace ledgrove
