// Numbers stored byte by byte: least significant byte first, as Windows program images and icon
// files hold them, and most significant first, as the PNG images inside an icon do.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendrel {

// The `breite`-byte (1 to 4) little-endian number at `stelle`; the caller keeps the bytes within
// `bytes`.
constexpr std::uint32_t leLesen(std::string_view bytes, std::size_t stelle, int breite) {
    std::uint32_t wert = 0;
    for (int k = breite - 1; k >= 0; --k)
        wert = (wert << 8) | static_cast<unsigned char>(bytes[stelle + k]);
    return wert;
}

// The same for a number stored most significant byte first.
constexpr std::uint32_t beLesen(std::string_view bytes, std::size_t stelle, int breite) {
    std::uint32_t wert = 0;
    for (int k = 0; k < breite; ++k)
        wert = (wert << 8) | static_cast<unsigned char>(bytes[stelle + k]);
    return wert;
}

// `wert` as `breite` (1 to 4) little-endian bytes.
inline std::string leBytes(std::uint32_t wert, int breite = 4) {
    std::string bytes(static_cast<std::size_t>(breite), '\0');
    for (int k = 0; k < breite; ++k) bytes[k] = static_cast<char>((wert >> (8 * k)) & 0xFF);
    return bytes;
}

// Puts `wert` as `breite` little-endian bytes over those at `stelle`.
inline void leSchreiben(std::string& bytes, std::size_t stelle, std::uint32_t wert,
                        int breite = 4) {
    bytes.replace(stelle, static_cast<std::size_t>(breite), leBytes(wert, breite));
}

}  // namespace quendrel
