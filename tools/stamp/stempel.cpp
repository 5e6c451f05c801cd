// The tail block as the download service writes it.
#include "stempel.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "ansicht.h"
#include "dienst.h"
#include "signatur.h"
#include "text.h"
#include "url.h"

namespace quendrel::stempel {

namespace {

bool mussEscaped(char32_t c, bool raute) {
    return c < 0x20 || (raute && c == '#') || (c >= 0x7F && c <= 0x9F) || c == 0x2028 ||
           c == 0x2029;
}

void escapeAnhaengen(std::string& ziel, char32_t c) {
    switch (c) {
        case '\b': ziel += "\\b"; return;
        case '\f': ziel += "\\f"; return;
        case '\n': ziel += "\\n"; return;
        case '\r': ziel += "\\r"; return;
        case '\t': ziel += "\\t"; return;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    if (c > 0xFFFF) {  // as JSON writes it: a surrogate pair
        escapeAnhaengen(ziel, 0xD800 + ((c - 0x10000) >> 10));
        escapeAnhaengen(ziel, 0xDC00 + ((c - 0x10000) & 0x3FF));
        return;
    }
    ziel += "\\u";
    for (int schiebe = 12; schiebe >= 0; schiebe -= 4) ziel += kHex[(c >> schiebe) & 0xF];
}

// One character of a JSON string: escaped where it must be, else its UTF-8 bytes as they are.
void zeichenAnhaengen(std::string& json, std::string_view bytes, char32_t c, bool raute) {
    if (c == '"' || c == '\\') {
        json += '\\';
        json += static_cast<char>(c);
    } else if (mussEscaped(c, raute)) {
        escapeAnhaengen(json, c);
    } else {
        json.append(bytes);
    }
}

}  // namespace

Ergebnis<Ziel> endBlockPruefen(std::string_view datei) {
    const auto fenster = datei.substr(datei.size() - std::min(datei.size(), kEndeFenster));
    const std::string wo = " in the last " + std::to_string(kEndeFenster) + " bytes";
    const auto json = endBlockFinden(fenster);
    if (!json) {
        // Only to say which part is missing; whether there is a block is endBlockFinden's answer.
        return Fehler{fenster.find(kStartMarke) == fenster.npos
                          ? "no start marker " + std::string(kStartMarke) + wo
                          : "no end marker after the last start marker" + wo};
    }
    Ziel gelesen;
    if (!jsonLesen(*json, gelesen)) {
        return Fehler{"the block's content is not a JSON object with text values: " +
                      lesbarerText(json->substr(0, 200))};
    }
    if (gelesen.URL.empty()) return Fehler{"the block holds no URL"};
    return gelesen;
}

std::optional<Ziel> endBlockLesen(std::string_view datei) {
    auto gelesen = endBlockPruefen(datei);
    if (!gelesen) return std::nullopt;
    return std::move(gelesen).wert();
}

Ergebnis<std::string> jsonText(std::string_view wert) {
    std::string json = "\"";
    for (std::size_t i = 0; i < wert.size();) {
        const text::Zeichen zeichen = text::zeichenLesen(wert, i);
        if (!zeichen.gueltig) return Fehler{"not valid UTF-8 (byte " + std::to_string(i) + ")"};
        zeichenAnhaengen(json, wert.substr(i, zeichen.laenge), zeichen.wert, true);
        i += zeichen.laenge;
    }
    return json + "\"";
}

std::string lesbarerText(std::string_view wert) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text = "\"";
    for (std::size_t i = 0; i < wert.size();) {
        const text::Zeichen zeichen = text::zeichenLesen(wert, i);
        if (!zeichen.gueltig) {
            const auto byte = static_cast<unsigned char>(wert[i++]);
            text += "\\x";
            text += kHex[byte >> 4];
            text += kHex[byte & 0xF];
            continue;
        }
        // A bidirectional override would turn the rest of the operator's terminal line around.
        if (formatZeichen(zeichen.wert)) {
            escapeAnhaengen(text, zeichen.wert);
        } else {
            zeichenAnhaengen(text, wert.substr(i, zeichen.laenge), zeichen.wert, false);
        }
        i += zeichen.laenge;
    }
    return text + "\"";
}

Ergebnis<Bytes> endBlock(const Ziel& ziel) {
    auto pin = jsonText(ziel.Pin);
    if (!pin) return Fehler{"pin is " + pin.fehler()};
    auto url = jsonText(ziel.URL);
    if (!url) return Fehler{"URL is " + url.fehler()};
    // The keys in alphabetical order; "sig" only when there is a signature, so that an unsigned
    // block stays as every earlier version of the tool wrote it.
    std::string sig;
    if (!ziel.Sig.empty()) {
        auto text = jsonText(ziel.Sig);
        if (!text) return Fehler{"signature is " + text.fehler()};
        sig = ",\"sig\":" + *text;
    }
    Bytes block = "\n";
    block += kStartMarke;
    block += "{\"pin\":" + *pin + sig + ",\"url\":" + *url + "}";
    block += kEndMarke;
    block += "\n";
    return block;
}

std::string_view ohneEndBlock(std::string_view bild) {
    // Blocks hold no line break, so a block is the file's whole last line, framed by the markers.
    const std::string schluss = std::string(kEndMarke) + "\n";
    if (!bild.ends_with(schluss)) return bild;
    const auto zeilenAnfang = bild.rfind('\n', bild.size() - 2);
    if (zeilenAnfang == bild.npos) return bild;
    const auto zeile = bild.substr(zeilenAnfang + 1, bild.size() - 1 - (zeilenAnfang + 1));
    // The markers must not share a "#": the launcher would not read such a line as a block.
    if (!zeile.starts_with(kStartMarke) || zeile.size() < kStartMarke.size() + kEndMarke.size()) {
        return bild;
    }
    return bild.substr(0, zeilenAnfang);
}

Ergebnis<Plan> stempelPlan(const Quelle& launcher, const Bildkopf& kopf, const Ziel& ziel) {
    if (ziel.URL.empty()) return Fehler{"the URL is empty"};  // the launcher would ignore the block
    auto block = endBlock(ziel);
    if (!block) return block.fehlerWert();

    // The leading line feed may fall outside the window; the start marker may not.
    const std::size_t gelesenerTeil = block->size() - 1;
    if (gelesenerTeil > kEndeFenster) {
        return Fehler{"tail block too long by " + std::to_string(gelesenerTeil - kEndeFenster) +
                      " bytes: the launcher reads only the last " + std::to_string(kEndeFenster) +
                      " bytes of its file"};
    }

    // A keyed launcher would pass over a block that no key of it verifies.
    const auto schluessel = dienstschluesselLesen(launcher, kopf);
    if (!schluessel) return schluessel.fehlerWert();
    if (auto gedeckt = fuerLauncherSigniert(*schluessel, ziel); !gedeckt)
        return gedeckt.fehlerWert();

    const auto tabelle = zertifikatstabelleLesen(launcher, kopf);
    if (!tabelle) return tabelle.fehlerWert();
    Plan plan;
    if (*tabelle) {
        auto signiert = inZertifikatstabelle(launcher, **tabelle, *block);
        if (!signiert) return signiert;
        plan = std::move(signiert).wert();
    } else {
        // Only behind the image: its own last bytes may well look like a block.
        const auto ohneAltenBlock = ohneEndBlockEnde(launcher, kopf.bildEnde);
        if (!ohneAltenBlock) return ohneAltenBlock.fehlerWert();
        plan.bereich(0, *ohneAltenBlock);
        plan.bytes(*block);
    }

    // The copy must be a complete launcher whose own reader sees exactly what was asked for, or
    // it is useless.
    if (auto geprueft = planPruefen(plan, launcher, ziel); !geprueft) return geprueft.fehlerWert();
    return plan;
}

}  // namespace quendrel::stempel
