/*
 * Runs the RC4 stream cipher. Start builds a 256-byte permutation from the key, and Crypt draws
 * one keystream byte per input byte from it and xors it in. Crypt starts its indexes at zero every
 * time, so encrypting and decrypting are the same call after the same Start.
 */
#include "pdf/crypto/rc4.h"

#include <utility>

namespace ledgrove {

void TRC4::Start(const void* key, int keyLength)
{
    if (keyLength < 1 || keyLength > 256) return;
    const auto* k = static_cast<const std::uint8_t*>(key);
    for (int i = 0; i < 256; ++i) FKey[i] = std::uint8_t(i);
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        // The key repeats over the 256 steps: a 5-byte key is used at positions 0 to 4, then 0 to
        // 4 again. uint8_t arithmetic wraps j modulo 256.
        j = std::uint8_t(j + FKey[i] + k[i % keyLength]);
        std::swap(FKey[i], FKey[j]);
    }
}

void TRC4::Crypt(const void* source, void* target, std::size_t length)
{
    const auto* s = static_cast<const std::uint8_t*>(source);
    auto* t = static_cast<std::uint8_t*>(target);
    std::uint8_t i = 0;
    std::uint8_t j = 0;
    for (std::size_t n = 0; n < length; ++n) {
        i = std::uint8_t(i + 1);
        j = std::uint8_t(j + FKey[i]);
        std::swap(FKey[i], FKey[j]);
        // Each source byte is read before its target byte is written, so source and target may be
        // the same buffer.
        t[n] = s[n] ^ FKey[std::uint8_t(FKey[i] + FKey[j])];
    }
}

QByteArray rc4Crypt(const QByteArray& key, const QByteArray& data)
{
    TRC4 rc4;
    // With an empty key a fresh object keeps FKey all zero, so every keystream byte is 0 and the
    // output equals the input.
    rc4.Start(key.constData(), int(key.size()));
    QByteArray out(data.size(), Qt::Uninitialized);
    rc4.Crypt(data.constData(), out.data(), std::size_t(data.size()));
    return out;
}

}  // namespace ledgrove
