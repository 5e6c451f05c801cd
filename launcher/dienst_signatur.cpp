// The download service's signature over a record.
#include "dienst_signatur.h"

#include <algorithm>
#include <iterator>

#include "bytes.h"

namespace quendrel {
namespace {

constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kNachrichtKopf{"QUENDREL-ZIEL-1\0", 16};

int base64Wert(char c) {
    const std::size_t stelle = kAlphabet.find(c);
    return stelle == std::string_view::npos ? -1 : static_cast<int>(stelle);
}

}  // namespace

Bytes zielNachricht(std::string_view url, std::string_view pin) {
    Bytes nachricht(kNachrichtKopf);
    nachricht += leBytes(static_cast<std::uint32_t>(url.size()));
    nachricht += url;
    nachricht += leBytes(static_cast<std::uint32_t>(pin.size()));
    nachricht += pin;
    return nachricht;
}

DienstSchluesselListe schluesselAusTabelle(const SchluesselTabelle& tabelle) {
    DienstSchluesselListe schluessel;
    for (const auto& platz : tabelle.plaetze) {
        DienstSchluessel punkt;
        std::copy(std::begin(platz), std::end(platz), punkt.begin());
        if (punkt != DienstSchluessel{}) schluessel.push_back(punkt);
    }
    return schluessel;
}

std::optional<Signatur> signaturLesen(std::string_view text) {
    // 64 bytes: 21 groups of three, then one byte alone, written as two characters and "==".
    if (text.size() != 88 || !text.ends_with("==")) return std::nullopt;
    Signatur signatur{};
    std::size_t aus = 0;
    for (std::size_t i = 0; i < 84; i += 4) {
        std::uint32_t gruppe = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const int wert = base64Wert(text[i + k]);
            if (wert < 0) return std::nullopt;
            gruppe = (gruppe << 6) | static_cast<std::uint32_t>(wert);
        }
        signatur[aus++] = static_cast<std::uint8_t>(gruppe >> 16);
        signatur[aus++] = static_cast<std::uint8_t>(gruppe >> 8);
        signatur[aus++] = static_cast<std::uint8_t>(gruppe);
    }
    const int hoch = base64Wert(text[84]), tief = base64Wert(text[85]);
    // The second character carries four bits beyond the byte; a spelling with them set is another
    // text for the same bytes.
    if (hoch < 0 || tief < 0 || (tief & 0x0F) != 0) return std::nullopt;
    signatur[aus] = static_cast<std::uint8_t>((hoch << 2) | (tief >> 4));
    return signatur;
}

std::string signaturText(const Signatur& signatur) {
    std::string text;
    for (std::size_t i = 0; i < 63; i += 3) {
        const std::uint32_t gruppe = (std::uint32_t{signatur[i]} << 16) |
                                     (std::uint32_t{signatur[i + 1]} << 8) | signatur[i + 2];
        for (int k = 3; k >= 0; --k) text += kAlphabet[(gruppe >> (6 * k)) & 0x3F];
    }
    text += kAlphabet[signatur[63] >> 2];
    text += kAlphabet[(signatur[63] & 0x03) << 4];
    return text + "==";
}

}  // namespace quendrel
