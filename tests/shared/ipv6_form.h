// The oracle of an IPv6 host's form in the tests: the C library reads the address, and the
// stamping tool's copy of the URL standard's serializer writes it as browsers name it; both
// apart from the launchers' own parser and serializer.
#pragma once

#include <arpa/inet.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "url.h"

// The address `text` (no brackets) in brackets as the URL standard serializes it. Nothing when
// the C library reads no address in it.
inline std::optional<std::string> ipv6Serialisiert(std::string_view text) {
    std::array<unsigned char, 16> bytes;
    if (inet_pton(AF_INET6, std::string(text).c_str(), bytes.data()) != 1) return std::nullopt;
    return "[" + quendrel::stempel::ipv6Text(bytes) + "]";
}
