// What the end-to-end tests of both launchers append or place as a target source, written once.
#pragma once

#include <cstddef>
#include <string>

// A tail block's or server.json's record with this URL and a pin.
inline std::string urlJson(const std::string& url) {
    return R"({"pin":"cGlu","url":")" + url + R"("})";
}

// Bytes that hold no marker: what a cut-off or damaged download may end with. The same bytes on
// every run.
inline std::string muell(std::size_t laenge) {
    std::string bytes(laenge, '\0');
    unsigned x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}
