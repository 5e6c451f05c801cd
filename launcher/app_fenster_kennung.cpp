// The app window's ids shared by the systems.
#include "app_fenster_kennung.h"

#include <algorithm>
#include <array>

#include "kanonische_adresse.h"
#include "pfad.h"
#include "text.h"

namespace quendrel::fenster_kennung {
namespace {

constexpr std::string_view kProfilSchalter = "--profile-directory=";
// The longest id the browser makes; Windows takes up to 128 characters.
constexpr std::size_t kHoechstens = 64;

// The folders above "Application" of each install, as the browsers' installers name them, and
// the base id each install gives its windows. A one-folder row matches under any folder.
struct Installation {
    std::string_view hersteller;  // "" when the install folder stands alone
    std::string_view ordner;
    std::string_view kennung;
};
constexpr std::array<Installation, 10> kInstallationen = {{
    {"Google", "Chrome", "Chrome"},
    {"Google", "Chrome Beta", "ChromeBeta"},
    {"Google", "Chrome Dev", "ChromeDev"},
    {"Google", "Chrome SxS", "ChromeCanary"},
    {"", "Chromium", "Chromium"},
    {"BraveSoftware", "Brave-Browser", "Brave"},
    {"BraveSoftware", "Brave-Browser-Beta", "BraveBeta"},
    {"BraveSoftware", "Brave-Browser-Dev", "BraveDev"},
    {"BraveSoftware", "Brave-Browser-Nightly", "BraveNightly"},
    {"Microsoft", "Edge", "MSEdge"},
}};

std::vector<std::string_view> teile(std::string_view p) {
    std::vector<std::string_view> r;
    while (!p.empty()) {
        const auto ende = std::find_if(p.begin(), p.end(), pfad::istTrenner);
        const std::size_t laenge = static_cast<std::size_t>(ende - p.begin());
        if (laenge > 0) r.push_back(p.substr(0, laenge));
        p.remove_prefix(std::min(laenge + 1, p.size()));
    }
    return r;
}

// The browser's shortening keeps both ends, where names differ most.
std::string kuerzen(const std::string& teil, std::size_t laenge) {
    if (teil.size() <= laenge) return teil;
    return teil.substr(0, laenge / 2) + teil.substr(teil.size() - (laenge + 1) / 2);
}

std::string profilKennung(std::string_view datenOrdner, std::string_view profil) {
    std::string r;
    for (const char c : std::string(pfad::dateiname(datenOrdner)) + "." + std::string(profil)) {
        if (text::istAsciiBuchstabe(c) || (c >= '0' && c <= '9') || c == '.') r += c;
    }
    return r;
}

}  // namespace

std::string profilName(const BrowserBefehl& befehl, std::string_view trenner) {
    std::string name = "Default";
    for (const std::string& wort : befehl) {
        if (!wort.starts_with(kProfilSchalter)) continue;
        // The browser joins the value to its data folder; the ids hold the last part of that.
        const std::string wert = wort.substr(kProfilSchalter.size());
        name = wert.substr(std::min(wert.find_last_of(trenner) + 1, wert.size()));
    }
    return name;
}

std::optional<std::string_view> basisKennung(std::string_view programm) {
    const std::vector<std::string_view> p = teile(programm);
    if (p.size() < 3 || !text::gleichOhneGross(p[p.size() - 2], "Application")) return std::nullopt;
    const std::string_view ordner = p[p.size() - 3];
    const std::string_view hersteller = p.size() >= 4 ? p[p.size() - 4] : std::string_view();
    for (const Installation& i : kInstallationen) {
        if (text::gleichOhneGross(ordner, i.ordner) &&
            (i.hersteller.empty() || text::gleichOhneGross(hersteller, i.hersteller)))
            return i.kennung;
    }
    return std::nullopt;
}

std::string verbinden(const std::vector<std::string>& teile) {
    if (teile.empty()) return {};
    const std::size_t anteil = (kHoechstens - (teile.size() - 1)) / teile.size();
    std::string r;
    for (std::size_t i = 0; i < teile.size(); ++i) {
        if (i > 0) r += '.';
        r += kuerzen(teile[i], anteil);
    }
    std::replace(r.begin(), r.end(), ' ', '_');
    return r;
}

std::optional<std::string> appModellKennung(std::string_view programm, std::string_view adresse,
                                            std::string_view datenOrdner, std::string_view profil) {
    const std::optional<std::string_view> basis = basisKennung(programm);
    if (!basis) return std::nullopt;
    std::string name = kanonisch::appName(adresse);
    // A host with a control character or a space among its escapes is one the browser refuses:
    // it opens no app window that an id could name.
    if (!std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        return std::nullopt;
    std::vector<std::string> t = {std::string(*basis), std::move(name)};
    // The browser leaves out an empty part.
    if (std::string p = profilKennung(datenOrdner, profil); !p.empty()) t.push_back(std::move(p));
    return verbinden(t);
}

}  // namespace quendrel::fenster_kennung
