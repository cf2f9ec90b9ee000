#pragma once

#include <QByteArray>
#include <cstdint>

namespace ledgrove {

// RC4 as the PDF standard security handler uses it. Each Crypt restarts the
// keystream indexes, so callers run Start right before every Crypt.
class TRC4 {
public:
    // Key schedule; a key length below 1 or above 256 leaves the state as is.
    void Start(const void* key, int keyLength);
    void Crypt(const void* source, void* target, std::size_t length);

private:
    std::uint8_t FKey[256]{};
};

// Plain RC4 of `data` with `key`.
QByteArray rc4Crypt(const QByteArray& key, const QByteArray& data);

}  // namespace ledgrove
