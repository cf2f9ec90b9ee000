#pragma once

// AES block cipher of FIPS 197: one 16-byte block, no chaining or padding.

#include <QByteArray>
#include <cstdint>
#include <vector>

#include "platform/error.h"

namespace ledgrove {

class ECryptoAESException : public Error {
public:
    using Error::Error;
};

class ECryptoAESInvalidKeyLength : public ECryptoAESException {
public:
    using ECryptoAESException::ECryptoAESException;
};

using TCryptoAESMatrix = std::uint8_t[4][4];  // [row][column]

class TCryptoAES {
public:
    // 16, 24 or 32 key bytes; otherwise ECryptoAESInvalidKeyLength.
    explicit TCryptoAES(const QByteArray& key);
    virtual ~TCryptoAES() = default;

    void Encrypt(std::uint8_t* output, const std::uint8_t* input) const;
    void Decrypt(std::uint8_t* output, const std::uint8_t* input) const;
    int Rounds() const { return FNr; }

protected:
    virtual void EncryptState(TCryptoAESMatrix& state) const;
    virtual void DecryptState(TCryptoAESMatrix& state) const;

private:
    void AddRoundKey(TCryptoAESMatrix& state, int round) const;

    int FNr = 0;
    std::vector<std::uint8_t> FW;  // (FNr + 1) round keys of 16 bytes, column by column
};

}  // namespace ledgrove
