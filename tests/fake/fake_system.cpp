// An in-memory system for the native tests.
#include "fake_system.h"

#include <algorithm>
#include <new>

#include "pfad.h"
#include "signatur_pruefung.h"
#include "text.h"

namespace quendrel::test {

// A relative path names what it names from the current folder at the time it is used, one that
// begins with a separator from the root of the current folder's volume.
std::string FakeSystem::schluessel(const std::string& pfad) const {
    // The map and the comparisons in this class use this key, not the spelling given. With the
    // current folder C:\a, "x" is first completed to C:\a\x and "\x" to C:\x; a path with its own
    // volume needs no completion.
    if (pfad.empty() || !pfad::laufwerk(pfad).empty()) return text::klein(pfad::saeubern(pfad));
    const std::string_view von = pfad::istTrenner(pfad[0]) ? pfad::laufwerk(aktuellerOrdnerWert)
                                                           : std::string_view(aktuellerOrdnerWert);
    return text::klein(pfad::saeubern(std::string(von) + "\\" + pfad));
}

// umgebungsVariable looks names up in this form, so a variable is found whatever the case of its
// ASCII letters.
std::string FakeSystem::gross(const std::string& s) {
    std::string r = s;
    for (char& c : r) c = text::asciiGross(c);
    return r;
}

// Callers log first and change the system afterwards. A thrown bad_alloc therefore leaves files
// and links as they were, while the line that caused it is in the log.
void FakeSystem::protokollieren(std::string zeile) {
    // Compared before the move in the next line, which gives the text of zeile away.
    const bool mangel = !speicherMangelBei.empty() && zeile == speicherMangelBei;
    protokoll.push_back(std::move(zeile));
    if (!mangel) return;
    speicherMangelBei.clear();  // once: what the launcher does next to clean up may succeed
    throw std::bad_alloc();
}

// Both sides go through schluessel at the time of asking, so tests may enter any spelling. A
// relative entry is taken from the folder that is current then.
bool FakeSystem::enthalten(const std::set<std::string>& menge, const std::string& pfad) const {
    for (const auto& p : menge)
        if (schluessel(p) == schluessel(pfad)) return true;
    return false;
}

void FakeSystem::elternAnlegen(const std::string& pfad) {
    const std::string eltern = pfad::ordner(pfad);
    // Ends the climb where the parent is no shorter than the path itself, and for a bare name,
    // whose folder is the current one.
    if (eltern.size() >= pfad::saeubern(pfad).size() || eltern == "." || eltern.empty()) return;
    if (pfad::laufwerk(eltern).size() + 1 >= eltern.size()) return;  // a volume root: always there
    if (eintraege_.count(schluessel(eltern))) return;
    elternAnlegen(eltern);
    eintraege_[schluessel(eltern)] = Eintrag{Art::ordner, pfad::saeubern(eltern), {}, {}};
}

// The key serves for finding, while pfad keeps the spelling with its case; unter and
// elementPruefen take the names they report from there. An entry already at the path is
// overwritten.
void FakeSystem::eintragen(const std::string& pfad, Eintrag eintrag) {
    elternAnlegen(pfad);
    eintrag.pfad = pfad::saeubern(pfad);
    eintraege_[schluessel(pfad)] = std::move(eintrag);
}

void FakeSystem::datei(const std::string& pfad, Bytes inhalt) {
    eintragen(pfad, {Art::datei, {}, std::move(inhalt), {}});
}
void FakeSystem::ordner(const std::string& pfad) { eintragen(pfad, {Art::ordner, {}, {}, {}}); }
// The target is kept as given and need not exist. folgen resolves it at each use.
void FakeSystem::verknuepfung(const std::string& pfad, const std::string& ziel) {
    eintragen(pfad, {Art::verknuepfung, {}, {}, ziel});
}
// Something that is neither file, folder nor link: pfadPruefen reports it as present but no
// folder, and lesbar refuses it.
void FakeSystem::analysepunkt(const std::string& pfad) {
    eintragen(pfad, {Art::anderer, {}, {}, {}});
}

// Puts a copy of the entry under a second key. elementPruefen answers for the alias with the real
// name, but later changes to one entry do not reach the other. Without the real entry nothing
// happens.
void FakeSystem::alias(const std::string& alias, const std::string& echt) {
    const Eintrag* e = finden(echt);
    if (!e) return;
    Eintrag kopie = *e;
    aliasNamen_[schluessel(alias)] = pfad::dateiname(e->pfad);
    eintraege_[schluessel(alias)] = std::move(kopie);
}

// Gives a link itself, not its target; use folgen for that. The pointer leads into eintraege_ and
// is dead once the entry is erased.
const FakeSystem::Eintrag* FakeSystem::finden(const std::string& pfad) const {
    auto it = eintraege_.find(schluessel(pfad));
    if (it == eintraege_.end()) return nullptr;
    // A separator at the end names a folder: a file is not found that way.
    if (it->second.art == Art::datei && pfad::istTrenner(pfad.back())) return nullptr;
    return &it->second;
}

// Resolves a link only at the end of the path. A link standing for a folder in the middle is not
// followed.
const FakeSystem::Eintrag* FakeSystem::folgen(const std::string& pfad) const {
    std::string p = pfad;
    // The bound ends a ring such as a -> b -> a, which then counts as missing.
    for (int i = 0; i < 64; ++i) {
        const Eintrag* e = finden(p);
        if (!e || e->art != Art::verknuepfung) return e;
        // A relative target starts from the folder that holds the link, not from the current
        // folder.
        p = pfad::istAbsolut(e->ziel) ? e->ziel : pfad::verbinden({pfad::ordner(p), e->ziel});
    }
    return nullptr;
}

std::optional<Bytes> FakeSystem::inhalt(const std::string& pfad) const {
    const Eintrag* e = finden(pfad);
    if (!e || e->art != Art::datei) return std::nullopt;
    return e->inhalt;
}

// Lists direct children only, since the parent of each entry must match the folder exactly.
std::vector<std::string> FakeSystem::unter(const std::string& ordner) const {
    std::vector<std::string> namen;
    for (const auto& eintrag : eintraege_) {
        const std::string& p = eintrag.second.pfad;
        if (schluessel(pfad::ordner(p)) == schluessel(ordner)) namen.push_back(pfad::dateiname(p));
    }
    // The map is ordered by key, but the names carry their original case, so they need sorting of
    // their own.
    std::sort(namen.begin(), namen.end());
    return namen;
}

std::vector<std::string> FakeSystem::nur(const std::string& art) const {
    std::vector<std::string> r;
    for (const auto& zeile : protokoll) {
        // The space belongs to the comparison: "link" must not pick up lines that begin with
        // "linkziel".
        if (zeile.compare(0, art.size() + 1, art + " ") == 0) r.push_back(zeile);
    }
    return r;
}

ElementInfo FakeSystem::elementPruefen(const std::string& pfad) {
    const Eintrag* e = finden(pfad);
    // Volume roots have no entry of their own, because elternAnlegen stops below them, so they are
    // answered here with the path as the name.
    if (!e) return istLaufwerk(pfad) ? ElementInfo{ElementArt::eintrag, pfad, {}} : ElementInfo{};
    ElementInfo info;
    auto alias = aliasNamen_.find(schluessel(pfad));
    info.name = alias != aliasNamen_.end() ? alias->second : pfad::dateiname(e->pfad);
    switch (e->art) {
        // Files and folders are deliberately the same to the caller here; pfadPruefen tells them
        // apart. A link is reported with its target and not followed.
        case Art::datei:
        case Art::ordner: info.art = ElementArt::eintrag; break;
        case Art::verknuepfung:
            info.art = ElementArt::verknuepfung;
            info.ziel = e->ziel;
            break;
        case Art::anderer: info.art = ElementArt::anderer; break;
    }
    return info;
}

std::optional<std::string> FakeSystem::umgebungsVariable(const std::string& name) {
    auto it = umgebung_.find(gross(name));
    if (it == umgebung_.end()) return std::nullopt;
    return it->second;
}

// As a reader opens it: a file, and none that a writer holds for itself.
const FakeSystem::Eintrag* FakeSystem::lesbar(const std::string& pfad) const {
    const Eintrag* e = folgen(pfad);
    // unlesbar is matched against the path asked for, so a link can be unreadable while its target
    // can still be read directly.
    if (!e || e->art != Art::datei || enthalten(unlesbar, pfad)) return nullptr;
    return offenZumSchreiben_.count(schluessel(pfad)) ? nullptr : e;
}

Ergebnis<Bytes> FakeSystem::endeLesen(const std::string& pfad, std::uint64_t hoechstens) {
    protokollieren("ende " + pfad);
    const Eintrag* e = lesbar(pfad);
    if (!e) return Fehler{"nicht lesbar: " + pfad};
    // The smaller value keeps the start from going below zero: 10 bytes with a limit of 4 start at
    // 6, with a limit of 50 at 0.
    const std::size_t n = std::min<std::uint64_t>(hoechstens, e->inhalt.size());
    return e->inhalt.substr(e->inhalt.size() - n);
}

Ergebnis<Bytes> FakeSystem::dateiLesen(const std::string& pfad, std::uint64_t hoechstens) {
    protokollieren("lesen " + pfad);
    const Eintrag* e = lesbar(pfad);
    if (!e) return Fehler{"nicht lesbar: " + pfad};
    if (e->inhalt.size() > hoechstens) return Fehler{"zu gross: " + pfad};
    return e->inhalt;
}

// Reads the file as it is at each read, so that a change made meanwhile shows.
class FakeSystem::Leser final : public LeseDatei {
public:
    Leser(FakeSystem& system, std::string pfad, std::uint64_t groesse)
        : system_(system), pfad_(std::move(pfad)), groesse_(groesse) {}

    // The size at opening. It stays fixed while lesen sees the current content, so a file that
    // grows or shrinks meanwhile gives more or fewer bytes than announced.
    std::uint64_t groesse() const override { return groesse_; }

    Ergebnis<std::size_t> lesen(char* puffer, std::size_t hoechstens) override {
        // Runs before the entry is looked up, so the hook can change or delete the file and this
        // very read already shows it.
        if (system_.beimLesen) system_.beimLesen(pfad_, gelesen_);
        const Eintrag* e = system_.folgen(pfad_);
        if (!e || system_.enthalten(system_.leseFehler, pfad_))
            return Fehler{"Lesefehler: " + pfad_};
        const std::size_t rest = gelesen_ < e->inhalt.size() ? e->inhalt.size() - gelesen_ : 0;
        // leseStueck forces short reads: with 100 asked for, a piece of 8 and 5 left, 5 are given.
        // Callers must loop until 0 and not expect a full buffer.
        const std::size_t n = std::min({hoechstens, system_.leseStueck, rest});
        // A file cut below what was read already has nothing left to copy from.
        if (n > 0) e->inhalt.copy(puffer, n, gelesen_);
        gelesen_ += n;
        return n;
    }

private:
    FakeSystem& system_;
    std::string pfad_;
    std::uint64_t groesse_;
    std::size_t gelesen_ = 0;
};

// Writes straight into the entry; while it is open the file can be neither moved nor deleted.
class FakeSystem::Schreiber final : public SchreibDatei {
public:
    // The key is computed from pfad_, since pfad has been moved from by then. This relies on pfad_
    // being declared before schluessel_.
    Schreiber(FakeSystem& system, std::string pfad)
        : system_(system), pfad_(std::move(pfad)), schluessel_(system_.schluessel(pfad_)) {
        system_.offenZumSchreiben_.insert(schluessel_);
    }
    // Only destruction releases the file, not sichern. The writer must be gone before the file can
    // be read, replaced or deleted.
    ~Schreiber() override { system_.offenZumSchreiben_.erase(schluessel_); }

    Ergebnis<void> schreiben(std::string_view stueck) override {
        // Asked at every piece, so a test can let the space run out in the middle of a file.
        if (system_.enthalten(system_.platzFehler, pfad_)) return Fehler{"kein Platz: " + pfad_};
        // at() relies on the entry still being there, which holds because dateiLoeschen and
        // dateiErsetzen refuse a file that is open.
        Eintrag& e = system_.eintraege_.at(schluessel_);
        e.inhalt.append(stueck);
        // A write after a flush makes the file unflushed again, so sichern has to come after the
        // last piece.
        e.ungesichert = true;
        return {};
    }

    Ergebnis<void> sichern() override {
        system_.protokollieren("sichern " + pfad_);
        if (system_.enthalten(system_.sichernFehler, pfad_))
            return Fehler{"nicht gesichert: " + pfad_};
        system_.eintraege_.at(schluessel_).ungesichert = false;
        return {};
    }

private:
    FakeSystem& system_;
    std::string pfad_;
    std::string schluessel_;  // the file it opened, whatever the current folder is now
};

Ergebnis<std::unique_ptr<LeseDatei>> FakeSystem::dateiZumLesen(const std::string& pfad) {
    protokollieren("oeffnen " + pfad);
    const Eintrag* e = lesbar(pfad);
    if (!e) return Fehler{"nicht lesbar: " + pfad};
    return std::unique_ptr<LeseDatei>(std::make_unique<Leser>(*this, pfad, e->inhalt.size()));
}

// The parent must be an entry of its own and a real folder; a link to one is not enough. A volume
// root passes by its length, and so does the "." of a bare name, as 0 + 1 >= 1.
bool FakeSystem::imOrdner(const std::string& pfad) const {
    const std::string eltern = pfad::ordner(pfad);
    if (pfad::laufwerk(eltern).size() + 1 >= eltern.size()) return true;
    const Eintrag* ordner = finden(eltern);
    return ordner && ordner->art == Art::ordner;
}

Ergebnis<std::unique_ptr<SchreibDatei>> FakeSystem::dateiZumSchreiben(const std::string& pfad,
                                                                      Rechte) {
    protokollieren("anlegen " + pfad);
    if (enthalten(schreibFehler, pfad) || !imOrdner(pfad))
        return Fehler{"nicht schreibbar: " + pfad};
    const Eintrag* vorher = finden(pfad);
    if (vorher && vorher->art == Art::ordner) return Fehler{"ein Ordner: " + pfad};
    // One writer at a time. A second would empty the file under the first, and whichever closed
    // earlier would lift the lock for both.
    if (offenZumSchreiben_.count(schluessel(pfad))) return Fehler{"schon offen: " + pfad};
    // The old content is gone from here on, even if nothing is ever written. A link at this path
    // is replaced by a file, and its target stays untouched.
    eintragen(pfad, {Art::datei, {}, {}, {}});
    return std::unique_ptr<SchreibDatei>(std::make_unique<Schreiber>(*this, pfad));
}

Ergebnis<void> FakeSystem::dateiErsetzen(const std::string& quelle, const std::string& ziel) {
    protokollieren("ersetzen " + quelle + " -> " + ziel);
    const Eintrag* q = finden(quelle);
    const Eintrag* z = finden(ziel);
    if (!q || enthalten(ersetzenFehler, ziel) || !imOrdner(ziel) || (z && z->art == Art::ordner))
        return Fehler{"nicht ersetzbar: " + ziel};
    if (offenZumSchreiben_.count(schluessel(quelle))) return Fehler{"noch offen: " + quelle};
    if (offenZumSchreiben_.count(schluessel(ziel))) return Fehler{"noch offen: " + ziel};
    // Copied before the erase, because q points into the entry that is about to go. eintragen then
    // gives the copy the target's path.
    Eintrag neu = *q;
    eintraege_.erase(schluessel(quelle));
    eintragen(ziel, std::move(neu));
    return {};
}

void FakeSystem::dateiLoeschen(const std::string& pfad) {
    protokollieren("loeschen " + pfad);
    // As DeleteFileW: an open file stays, and a folder is no file.
    const Eintrag* e = finden(pfad);
    // Works on the path itself, so deleting a link leaves its target. A refusal is silent; callers
    // learn of it only by looking again.
    if (!e || e->art == Art::ordner || offenZumSchreiben_.count(schluessel(pfad))) return;
    eintraege_.erase(schluessel(pfad));
}

bool FakeSystem::ordnerAnlegen(const std::string& pfad) {
    protokollieren("ordner " + pfad);
    if (ordnerFehler || pfad.empty()) return false;
    // A file there or above stops it: nothing can be made in a file.
    const Eintrag* e = naechsterVorhandener(pfad);
    // With a file at C:\a, asking for C:\a\b\c finds that file as the nearest entry and fails
    // before any folder is made. An existing folder counts as success.
    if (e && e->art != Art::ordner) return false;
    if (!finden(pfad)) ordner(pfad);
    return true;
}

// Climbs from the path itself to its parents. Null means that nothing but the volume root or the
// current folder lies above.
const FakeSystem::Eintrag* FakeSystem::naechsterVorhandener(const std::string& pfad) const {
    for (std::string p = pfad;;) {
        if (const Eintrag* e = finden(p)) return e;
        std::string eltern = pfad::ordner(p);
        if (eltern.size() >= p.size()) return nullptr;
        p = std::move(eltern);
    }
}

// "C:" and "C:\" both qualify, C:\a does not. No list of volumes is kept, so any volume named
// counts as present.
bool FakeSystem::istLaufwerk(const std::string& pfad) {
    const std::string_view laufwerk = pfad::laufwerk(pfad);
    return !laufwerk.empty() && laufwerk.size() + 1 >= pfad::saeubern(pfad).size();
}

PfadArt FakeSystem::pfadPruefen(const std::string& pfad) {
    if (istLaufwerk(pfad)) return {true, true};
    const Eintrag* e = folgen(pfad);
    // A link whose target is missing, or that runs in a ring, counts as not there.
    if (!e) return {};
    return {true, e->art == Art::ordner};
}

bool FakeSystem::gleicheDatei(const std::string& a, const std::string& b) {
    const Eintrag* x = folgen(a);
    const Eintrag* y = folgen(b);
    // Compares the entries reached after following links, so a link and its target are the same
    // file. Two missing paths are not.
    return x && x == y;
}

Ergebnis<Bytes> FakeSystem::starten(const Start& start) {
    protokollieren("start " + start.programm);
    starts.push_back(start);
    // A path is taken as it is; a bare name would be looked up, which is left to the tests.
    const bool istPfad = start.programm.find_first_of(":\\/") != std::string::npos;
    const Eintrag* programm = folgen(start.programm);
    // Only paths are checked. A bare name passes even without an entry, so a test that needs it to
    // fail must do so in beimStart.
    if (istPfad && (!programm || programm->art != Art::datei))
        return Fehler{start.programm + ": Programm nicht gefunden"};
    if (beimStart) return beimStart(start);
    return Bytes{};
}

void FakeSystem::nachrichtZeigen(const std::string& text, const std::string& titel, unsigned stil) {
    protokollieren("meldung " + text);
    meldungen.push_back({text, titel, stil});
}

void FakeSystem::shellOrdnerAnlegen() {
    for (const auto& [art, pfad] : shellOrdner) ordner(pfad);
}

Ergebnis<Verknuepft> FakeSystem::verknuepfungAnlegen(const Verknuepfung& link) {
    const char* art = link.ordner == ShellOrdner::desktop ? "desktop " : "programme ";
    protokollieren("verknuepfung " + std::string(art) + link.name);
    const auto ort = shellOrdner.find(link.ordner);
    const Eintrag* ordner = ort == shellOrdner.end() ? nullptr : folgen(ort->second);
    // A missing shell folder is an ordinary result here, not a failure; callers have to tell
    // ohneOrdner from a Fehler.
    if (!ordner || ordner->art != Art::ordner) return Verknuepft::ohneOrdner;
    const std::string pfad = pfad::verbinden({ort->second, link.name});
    const Eintrag* vorher = finden(pfad);
    if (vorher && vorher->art != Art::datei) return Fehler{"keine Datei: " + pfad};
    if (offenZumSchreiben_.count(schluessel(pfad))) return Fehler{"schon offen: " + pfad};
    const bool ersetzt = vorher != nullptr;
    eintragen(pfad, {Art::datei, {}, {}, {}});
    // The entry makes the link visible as a file with empty content; what it points to is kept in
    // links_ under the same key.
    links_[schluessel(pfad)] = link;
    // A rewritten link loses the identifier set on the old one, so appKennungSetzen has to follow
    // this call, not precede it.
    appKennungen_.erase(schluessel(pfad));
    return ersetzt ? Verknuepft::ersetzt : Verknuepft::neu;
}

void FakeSystem::shellLink(const std::string& pfad, const std::string& ziel) {
    eintragen(pfad, {Art::datei, {}, {}, {}});
    Verknuepfung link;
    link.name = pfad::dateiname(pfad);
    link.ziel = ziel;
    links_[schluessel(pfad)] = std::move(link);
}

std::optional<std::string> FakeSystem::shellOrdnerPfad(ShellOrdner ordner) {
    protokollieren(ordner == ShellOrdner::desktop ? "shellordner desktop"
                                                  : "shellordner programme");
    const auto ort = shellOrdner.find(ordner);
    const Eintrag* e = ort == shellOrdner.end() ? nullptr : folgen(ort->second);
    if (!e || e->art != Art::ordner) return std::nullopt;
    // Gives the configured path, even where that is a link to the real folder.
    return ort->second;
}

Ergebnis<std::string> FakeSystem::linkZiel(const std::string& pfad) {
    protokollieren("linkziel " + pfad);
    const Verknuepfung* link = verknuepfungLesen(pfad);
    if (!link) return Fehler{"kein Link: " + pfad};
    return link->ziel;
}

Ergebnis<void> FakeSystem::appKennungSetzen(const std::string& pfad, const std::string& kennung) {
    protokollieren("appkennung " + pfad + " " + (kennung.empty() ? "-" : kennung));
    // The link must exist first; a plain file without an entry in links_ is refused.
    if (!verknuepfungLesen(pfad) || enthalten(appKennungFehler, pfad))
        return Fehler{"nicht setzbar: " + pfad};
    // An empty identifier removes the stored one, so appKennung then gives nullopt and not an
    // empty string.
    if (kennung.empty()) {
        appKennungen_.erase(schluessel(pfad));
    } else {
        appKennungen_[schluessel(pfad)] = kennung;
    }
    return {};
}

std::optional<std::string> FakeSystem::appKennung(const std::string& pfad) const {
    const auto it = appKennungen_.find(schluessel(pfad));
    // dateiLoeschen leaves this map and links_ alone, so a stored value counts only while the file
    // is still there. verknuepfungLesen checks the same.
    if (it == appKennungen_.end() || !finden(pfad)) return std::nullopt;
    return it->second;
}

const Verknuepfung* FakeSystem::verknuepfungLesen(const std::string& pfad) const {
    const auto it = links_.find(schluessel(pfad));
    return it != links_.end() && finden(pfad) ? &it->second : nullptr;
}

// Makes the folder on first request and without a log line. With a file in the way the path is
// returned all the same, and creating something in it fails later.
std::string FakeSystem::tempOrdner() {
    if (tempOrdnerWert.empty() || finden(tempOrdnerWert)) return tempOrdnerWert;
    const Eintrag* darueber = naechsterVorhandener(tempOrdnerWert);
    if (!darueber || darueber->art == Art::ordner) ordner(tempOrdnerWert);
    return tempOrdnerWert;
}

Ergebnis<void> FakeSystem::dateiNeuAnlegen(const std::string& pfad) {
    protokollieren("neu " + pfad);
    // Anything already at the path makes this fail, a link with a missing target included. That is
    // the difference from dateiZumSchreiben, which empties an existing file.
    if (enthalten(schreibFehler, pfad) || !imOrdner(pfad) || finden(pfad))
        return Fehler{"nicht neu anlegbar: " + pfad};
    eintragen(pfad, {Art::datei, {}, {}, {}});
    return {};
}

bool FakeSystem::signaturPruefen(const DienstSchluessel& schluessel, std::string_view nachricht,
                                 const Signatur& signatur) {
    // Logs that a check took place, not how it ended; the result is only in the return value.
    protokollieren("signatur");
    return posix::signaturGueltig(schluessel, nachricht, signatur);
}

}  // namespace quendrel::test
