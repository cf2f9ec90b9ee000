#pragma once

// The one MD5 compression function, shared by the security handler's TMD5
// and the digest family's TCryptoMD5.

#include <array>
#include <cstdint>

namespace ledgrove {

using Md5StateWords = std::array<std::uint32_t, 4>;

inline constexpr Md5StateWords kMd5InitialState{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// Processes one 64-byte block into `state`.
void md5Transform(Md5StateWords& state, const std::uint8_t* block);

}  // namespace ledgrove
