/*
 * Checks that TCryptoAES encrypts and decrypts one 16-byte block to known answers for each of the
 * three AES key lengths and reports the matching round count. It also checks that any other key
 * length is refused with a typed exception whose message names the length in bits.
 */
#include "pdf/crypto/crypto_aes.h"

#include <gtest/gtest.h>

namespace ledgrove {
namespace {

TEST(CryptoAES, Fips197Examples)
{
    // Key and expected ciphertext are hex text, and the round count follows the key length: 16
    // bytes give 10 rounds, 24 give 12 and 32 give 14.
    struct Case {
        const char* key;
        const char* cipher;
        int rounds;
    };
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191",
         12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "8ea2b7ca516745bfeafc49904b496089", 14},
    };
    const QByteArray plain = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const TCryptoAES aes(QByteArray::fromHex(c.key));
        EXPECT_EQ(aes.Rounds(), c.rounds);
        QByteArray out(16, '\0');
        aes.Encrypt(reinterpret_cast<std::uint8_t*>(out.data()),
                    reinterpret_cast<const std::uint8_t*>(plain.constData()));
        EXPECT_EQ(out.toHex(), QByteArray(c.cipher));
        // Decrypting the ciphertext must give back the plaintext, so both directions are checked
        // with the one key schedule.
        QByteArray back(16, '\0');
        aes.Decrypt(reinterpret_cast<std::uint8_t*>(back.data()),
                    reinterpret_cast<const std::uint8_t*>(out.constData()));
        EXPECT_EQ(back, plain);
    }
}

TEST(CryptoAES, OtherKeyLengthsAreRefused)
{
    try {
        // A 20-byte key is 160 bits, which the message reports as AES-160; the FAIL line runs only
        // when the constructor does not throw.
        TCryptoAES aes(QByteArray(20, 'k'));
        FAIL() << "no error";
    } catch (const ECryptoAESInvalidKeyLength& e) {
        EXPECT_EQ(e.message(), QStringLiteral("AES-160 is undefined"));
    }
    // EXPECT_THROW passes for ECryptoAESException or any type derived from it, so an empty key
    // only has to raise some AES error.
    EXPECT_THROW(TCryptoAES{QByteArray()}, ECryptoAESException);
}

}  // namespace
}  // namespace ledgrove
