// Windows path text, lexical only: the same rules that Windows applies when it makes a path full,
// without asking the file system.
#include "pfad.h"

#include "text.h"

namespace quendrel::pfad {
namespace {

// Whether p starts with the prefix, letters in any case, either separator matching either, and
// the prefix is followed by a separator or the end.
bool beginntMit(std::string_view p, std::string_view prefix) {
    if (p.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (istTrenner(prefix[i]) ? !istTrenner(p[i])
                                  : text::asciiGross(prefix[i]) != text::asciiGross(p[i]))
            return false;
    }
    return p.size() == prefix.size() || istTrenner(p[prefix.size()]);
}

// The length of "\\server\share" from `ab` on, where the server name begins.
std::size_t uncLaenge(std::string_view p, std::size_t ab) {
    int trenner = 0;
    for (std::size_t i = ab; i < p.size(); ++i) {
        if (istTrenner(p[i]) && ++trenner == 2) return i;
    }
    return p.size();
}

std::size_t laufwerkLaenge(std::string_view p) {
    if (p.size() >= 2 && p[1] == ':') return 2;
    if (p.empty() || !istTrenner(p[0])) return 0;
    // \\.\UNC\server\share names a share through the device namespace: the share is the volume.
    if (beginntMit(p, "\\\\.\\UNC")) return uncLaenge(p, 8);
    // Device and root-device paths: the element after the prefix ("C:", "pipe", a volume GUID)
    // belongs to the volume, so cleaning never takes the separator after it away.
    if (beginntMit(p, "\\\\.") || beginntMit(p, "\\\\?") || beginntMit(p, "\\??")) {
        if (p.size() == 3) return 3;
        const auto trenner = p.find_first_of("\\/", 4);
        return trenner == p.npos ? p.size() : trenner;
    }
    if (p.size() >= 2 && istTrenner(p[1])) return uncLaenge(p, 2);
    return 0;
}

std::string mitRueckstrichen(std::string s) {
    for (auto& c : s)
        if (c == '/') c = '\\';
    return s;
}

// The output of the cleaning, which remembers whether it still equals the input so far. Only a
// changed path needs the guards against turning a relative path into a volume.
class Puffer {
public:
    explicit Puffer(std::string_view eingabe) : eingabe_(eingabe) {}
    void anhaengen(char c) {
        if (!geaendert_ && (w_ >= eingabe_.size() || eingabe_[w_] != c)) {
            geaendert_ = true;
            text_.assign(eingabe_.substr(0, w_));
        }
        if (geaendert_) text_.resize(w_), text_ += c;
        ++w_;
    }
    char an(std::size_t i) const { return geaendert_ ? text_[i] : eingabe_[i]; }
    std::size_t w_ = 0;
    bool geaendert() const { return geaendert_; }
    std::string text() const {
        return geaendert_ ? text_.substr(0, w_) : std::string(eingabe_.substr(0, w_));
    }

private:
    std::string_view eingabe_;
    std::string text_;
    bool geaendert_ = false;
};

bool istPunkt(std::string_view p, std::size_t r) {
    return p[r] == '.' && (r + 1 == p.size() || istTrenner(p[r + 1]));
}
bool istPunktPunkt(std::string_view p, std::size_t r) {
    return r + 1 < p.size() && p[r] == '.' && p[r + 1] == '.' &&
           (r + 2 == p.size() || istTrenner(p[r + 2]));
}

// A cleaned relative path must not read as one with a volume: "a\..\c:" stays ".\c:", and
// "\a\..\??\c:" stays "\.\??\c:".
std::string relativBewahren(std::string s) {
    for (char c : s) {
        if (istTrenner(c)) break;
        if (c == ':') return ".\\" + s;
    }
    if (s.size() >= 3 && istTrenner(s[0]) && s[1] == '?' && s[2] == '?') return "\\." + s;
    return s;
}

}  // namespace

std::string_view laufwerk(std::string_view p) { return p.substr(0, laufwerkLaenge(p)); }

bool istAbsolut(std::string_view p) {
    const std::size_t l = laufwerkLaenge(p);
    if (l == 0) return false;
    if (istTrenner(p[0]) && istTrenner(p[1])) return true;  // UNC and device paths
    return l < p.size() && istTrenner(p[l]);
}

std::string saeubern(std::string_view original) {
    const std::size_t l = laufwerkLaenge(original);
    const std::string_view p = original.substr(l);
    if (p.empty()) {
        if (l > 1 && istTrenner(original[0]) && istTrenner(original[1]))
            return mitRueckstrichen(std::string(original));
        return std::string(original) + ".";
    }
    const bool verwurzelt = istTrenner(p[0]);
    Puffer aus(p);
    std::size_t r = 0, grenze = 0;  // ".." never removes what lies before `grenze`
    if (verwurzelt) {
        aus.anhaengen('\\');
        r = grenze = 1;
    }
    while (r < p.size()) {
        if (istTrenner(p[r])) {
            ++r;
        } else if (istPunkt(p, r)) {
            ++r;
        } else if (istPunktPunkt(p, r)) {
            r += 2;
            if (aus.w_ > grenze) {
                --aus.w_;
                while (aus.w_ > grenze && !istTrenner(aus.an(aus.w_))) --aus.w_;
            } else if (!verwurzelt) {
                // A relative path keeps the ".." it cannot resolve; above a root there is nothing.
                if (aus.w_ > 0) aus.anhaengen('\\');
                aus.anhaengen('.');
                aus.anhaengen('.');
                grenze = aus.w_;
            }
        } else {
            if ((verwurzelt && aus.w_ != 1) || (!verwurzelt && aus.w_ != 0)) aus.anhaengen('\\');
            for (; r < p.size() && !istTrenner(p[r]); ++r) aus.anhaengen(p[r]);
        }
    }
    if (aus.w_ == 0) aus.anhaengen('.');
    std::string rest = aus.text();
    if (l == 0 && aus.geaendert()) rest = relativBewahren(std::move(rest));
    return mitRueckstrichen(std::string(original.substr(0, l)) + rest);
}

std::string verbinden(std::initializer_list<std::string_view> teile) {
    std::string r;
    for (std::string_view t : teile) {
        if (r.empty()) {
            // the first non-empty part as it is
        } else if (istTrenner(r.back())) {
            // Leading separators of the next part would make "\" and "x" into a UNC path.
            while (!t.empty() && istTrenner(t.front())) t.remove_prefix(1);
            if (r.size() == 1 && t.substr(0, 2) == "??" && (t.size() == 2 || istTrenner(t[2])))
                r += ".\\";
        } else if (r.back() == ':') {
            // "C:" and "x" give "C:x": the path stays relative to the drive's current folder.
        } else if (!t.empty()) {
            r += '\\';
        }
        r += t;
    }
    return r.empty() ? std::string() : saeubern(r);
}

std::string ordner(std::string_view p) {
    const std::size_t l = laufwerkLaenge(p);
    std::size_t i = p.size();
    while (i > l && !istTrenner(p[i - 1])) --i;
    // A UNC or device volume has no "." below it.
    if (i == l && l > 2) return mitRueckstrichen(std::string(p.substr(0, l)));
    // The whole prefix is cleaned, volume included, so that a "c:" or "\??" further in is never
    // read as a volume of its own and the parent of a parent always gets shorter.
    return saeubern(p.substr(0, i));
}

std::string dateiname(std::string_view p) {
    if (p.empty()) return ".";
    while (!p.empty() && istTrenner(p.back())) p.remove_suffix(1);
    p = letzterTeil(p.substr(laufwerkLaenge(p)));
    return p.empty() ? "\\" : std::string(p);
}

std::string_view letzterTeil(std::string_view p) {
    const auto i = p.find_last_of("\\/");
    return i == p.npos ? p : p.substr(i + 1);
}

std::string gewoehnlicheForm(std::string_view ziel) {
    for (std::string_view vorsatz : {"\\??\\", "\\\\?\\"}) {
        if (!ziel.starts_with(vorsatz)) continue;
        const std::string_view rest = ziel.substr(vorsatz.size());
        if (rest.size() >= 3 && rest[1] == ':' && text::istAsciiBuchstabe(rest[0]) &&
            istTrenner(rest[2]))
            return std::string(rest);
        if (rest.size() >= 4 && text::gleichAsciiOhneGross(rest.substr(0, 3), "UNC") &&
            istTrenner(rest[3]))
            return "\\\\" + std::string(rest.substr(4));
        if (vorsatz[1] == '?') return "\\\\?\\" + std::string(rest);
    }
    return std::string(ziel);
}

std::string endung(std::string_view p) {
    for (std::size_t i = p.size(); i > 0 && !istTrenner(p[i - 1]); --i) {
        if (p[i - 1] == '.') return std::string(p.substr(i - 1));
    }
    return "";
}

}  // namespace quendrel::pfad
