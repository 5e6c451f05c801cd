// An in-memory Linux for the native tests.
#include "fake_linux_system.h"

#include <algorithm>

#include "linux_pfad.h"
#include "signatur_pruefung.h"
#include "suchpfad.h"
#include "texte.h"

namespace quendrel::test {
namespace {

// Folders and files share one entry type. For a folder only istOrdner counts, and its content
// stays empty.
FakeLinuxSystem::Eintrag ordnerEintrag() {
    FakeLinuxSystem::Eintrag e;
    e.istOrdner = true;
    return e;
}

}  // namespace

// Owns a copy of the bytes taken at opening, so a later write, replacement or deletion at the path
// does not change what an open reader gives.
class FakeLinuxSystem::Leser final : public LeseDatei {
public:
    explicit Leser(Bytes inhalt) : inhalt_(std::move(inhalt)) {}
    std::uint64_t groesse() const override { return inhalt_.size(); }
    Ergebnis<std::size_t> lesen(char* puffer, std::size_t hoechstens) override {
        // stelle_ never passes the size, so the subtraction cannot wrap. Ten bytes read in pieces
        // of four give 4, 4, 2 and then 0, which marks the end.
        const std::size_t n = std::min(hoechstens, inhalt_.size() - stelle_);
        std::copy_n(inhalt_.data() + stelle_, n, puffer);
        stelle_ += n;
        return n;
    }

private:
    Bytes inhalt_;
    std::size_t stelle_ = 0;
};

// Keeps the key, not a pointer to the entry, and looks it up at every call. The entry may be
// deleted or moved while the writer is open, and a stored pointer would then dangle.
class FakeLinuxSystem::Schreiber final : public SchreibDatei {
public:
    Schreiber(FakeLinuxSystem& system, std::string schluessel)
        : system_(system), schluessel_(std::move(schluessel)) {}
    Ergebnis<void> schreiben(std::string_view stueck) override {
        auto it = system_.eintraege_.find(schluessel_);
        // Reached when the file was deleted or moved to another path after opening. The writer
        // does not follow it to its new name.
        if (it == system_.eintraege_.end()) return Fehler{"weg"};
        it->second.inhalt.append(stueck);
        return {};
    }
    Ergebnis<void> sichern() override {
        // Logged before the failure is decided, so a test sees the attempt even when the flush
        // fails.
        system_.protokoll.push_back("sichern " + schluessel_);
        if (system_.sichernFehler.count(schluessel_))
            return Fehler{"„" + schluessel_ + "“: E/A-Fehler"};
        auto it = system_.eintraege_.find(schluessel_);
        if (it != system_.eintraege_.end()) it->second.ungesichert = false;
        return {};
    }

private:
    FakeLinuxSystem& system_;
    std::string schluessel_;
};

// Gives the form under which eintraege_ holds a path. "/a//b/./c/" becomes "/a/b/c"; case is kept,
// and ".." stays as an ordinary part. The failure sets are searched with this form too, so tests
// must enter absolute paths already written this way.
std::string FakeLinuxSystem::schluessel(const std::string& pfad) const {
    const std::string voll =
        linux_pfad::istAbsolut(pfad) ? pfad : linux_pfad::verbinden({aktuellerOrdnerWert, pfad});
    std::string r;
    std::size_t i = 0;
    while (i < voll.size()) {
        // Without a further '/' find gives npos, and min turns that into the end of the string.
        // The last part is then taken whole, and i = ende + 1 ends the loop.
        const std::size_t ende = std::min(voll.find('/', i), voll.size());
        const std::string teil = voll.substr(i, ende - i);
        if (!teil.empty() && teil != ".") r += "/" + teil;
        i = ende + 1;
    }
    // Only separators and dots leave nothing behind, which is the root.
    return r.empty() ? "/" : r;
}

// Expects a key and walks upwards: "/a/b/c" marks "/a/b" and "/a", and the root needs no entry. It
// would also mark an existing file as a folder, so ordnerAnlegen rules that out before calling.
void FakeLinuxSystem::elternAnlegen(const std::string& s) {
    for (std::string eltern = linux_pfad::ordner(s); eltern.size() > 1;
         eltern = linux_pfad::ordner(eltern)) {
        eintraege_[eltern].istOrdner = true;
    }
}

// Replaces whatever the path held. The new entry counts as flushed, unlike one made through
// dateiZumSchreiben.
void FakeLinuxSystem::datei(const std::string& pfad, Bytes inhalt, bool ausfuehrbar) {
    const std::string s = schluessel(pfad);
    elternAnlegen(s);
    Eintrag neu;
    neu.inhalt = std::move(inhalt);
    neu.ausfuehrbar = ausfuehrbar;
    eintraege_[s] = std::move(neu);
}

void FakeLinuxSystem::ordner(const std::string& pfad) {
    const std::string s = schluessel(pfad);
    elternAnlegen(s);
    eintraege_[s] = ordnerEintrag();
}

// The root is never looked up in the map, so it exists even in an empty system. Other results
// point into eintraege_ and are valid only until that entry is erased.
const FakeLinuxSystem::Eintrag* FakeLinuxSystem::finden(const std::string& pfad) const {
    if (schluessel(pfad) == "/") {
        static const Eintrag wurzel = ordnerEintrag();
        return &wurzel;
    }
    auto it = eintraege_.find(schluessel(pfad));
    return it == eintraege_.end() ? nullptr : &it->second;
}

std::optional<Bytes> FakeLinuxSystem::inhalt(const std::string& pfad) const {
    const Eintrag* e = finden(pfad);
    // A folder reads like a missing path. An empty file differs from both: it gives empty bytes,
    // not nullopt.
    if (!e || e->istOrdner) return std::nullopt;
    return e->inhalt;
}

std::vector<std::string> FakeLinuxSystem::dateienUnter(const std::string& ordner) const {
    // The added '/' keeps neighbours out: "/a" must match "/a/x" but not "/ab/x".
    const std::string vorn = schluessel(ordner) + "/";
    std::vector<std::string> r;
    for (const auto& [pfad, eintrag] : eintraege_) {
        if (!eintrag.istOrdner && pfad.compare(0, vorn.size(), vorn) == 0) r.push_back(pfad);
    }
    return r;
}

std::optional<std::string> FakeLinuxSystem::umgebungsVariable(const std::string& name) {
    auto it = umgebung_.find(name);
    if (it == umgebung_.end()) return std::nullopt;
    return it->second;
}

// As the real layer reads it: the own path gives the running program's file where one is set.
std::optional<Bytes> FakeLinuxSystem::gelesen(const std::string& pfad) const {
    // Compared as spelled, not by key: another spelling of the own path reads the entry in the
    // file system instead.
    if (laufendeDatei && pfad == eigenerPfadWert) return laufendeDatei;
    return inhalt(pfad);
}

Ergebnis<Bytes> FakeLinuxSystem::endeLesen(const std::string& pfad, std::uint64_t hoechstens) {
    protokoll.push_back("ende " + schluessel(pfad));
    auto bytes = gelesen(pfad);
    if (!bytes || unlesbar.count(schluessel(pfad))) return Fehler{"„" + pfad + "“: nicht lesbar"};
    // Keeps the tail: of 10 bytes with a limit of 4, the bytes from offset 6 on. A shorter file
    // comes back whole.
    if (bytes->size() > hoechstens) return bytes->substr(bytes->size() - hoechstens);
    return *bytes;
}

Ergebnis<Bytes> FakeLinuxSystem::dateiLesen(const std::string& pfad, std::uint64_t hoechstens) {
    protokoll.push_back("lesen " + schluessel(pfad));
    auto bytes = gelesen(pfad);
    if (!bytes || unlesbar.count(schluessel(pfad))) return Fehler{"„" + pfad + "“: nicht lesbar"};
    // Unlike endeLesen, this refuses a file over the limit instead of cutting it. A file of
    // exactly the limit still passes.
    if (bytes->size() > hoechstens) return Fehler{"„" + pfad + "“: zu groß"};
    return *bytes;
}

Ergebnis<std::unique_ptr<LeseDatei>> FakeLinuxSystem::dateiZumLesen(const std::string& pfad) {
    protokoll.push_back("oeffnen " + schluessel(pfad));
    auto bytes = gelesen(pfad);
    if (!bytes || unlesbar.count(schluessel(pfad))) return Fehler{"„" + pfad + "“: nicht lesbar"};
    return std::unique_ptr<LeseDatei>(std::make_unique<Leser>(std::move(*bytes)));
}

Ergebnis<std::unique_ptr<SchreibDatei>> FakeLinuxSystem::dateiZumSchreiben(const std::string& pfad,
                                                                           Rechte rechte) {
    const std::string s = schluessel(pfad);
    const bool ausfuehrbar = rechte == Rechte::ausfuehrbar;
    protokoll.push_back("anlegen " + s + (ausfuehrbar ? " 0755" : ""));
    const Eintrag* eltern = finden(linux_pfad::ordner(s));
    const Eintrag* da = finden(s);
    // All refusals come before the entry is touched, so a failed opening leaves the old content in
    // place. The parent must already be there; unlike datei, this makes no folders.
    if (schreibFehler.count(s) || !eltern || !eltern->istOrdner || (da && da->istOrdner)) {
        return Fehler{"„" + pfad + "“: nicht anlegbar"};
    }
    Eintrag neu;
    neu.ausfuehrbar = ausfuehrbar;
    neu.ungesichert = true;
    // An existing file is emptied here, before the first piece is written, and takes the new
    // rights. It stays marked ungesichert until sichern succeeds.
    eintraege_[s] = std::move(neu);
    return std::unique_ptr<SchreibDatei>(std::make_unique<Schreiber>(*this, s));
}

Ergebnis<void> FakeLinuxSystem::dateiErsetzen(const std::string& quelle, const std::string& ziel) {
    const std::string q = schluessel(quelle), z = schluessel(ziel);
    protokoll.push_back("ersetzen " + q + " -> " + z);
    auto it = eintraege_.find(q);
    const Eintrag* zielEintrag = finden(z);
    if (it == eintraege_.end() || ersetzenFehler.count(z) ||
        (zielEintrag && zielEintrag->istOrdner)) {
        return Fehler{"„" + ziel + "“: nicht ersetzbar"};
    }
    // The entry is taken out before the target is written, so a file replaced by itself survives.
    // Rights and the ungesichert mark move along, which lets a test notice a rename without a
    // flush.
    Eintrag e = std::move(it->second);
    eintraege_.erase(it);
    eintraege_[z] = std::move(e);
    return {};
}

void FakeLinuxSystem::dateiLoeschen(const std::string& pfad) {
    protokoll.push_back("loeschen " + schluessel(pfad));
    auto it = eintraege_.find(schluessel(pfad));
    // A missing path and a folder are passed over silently; the log line above shows the attempt
    // all the same.
    if (it != eintraege_.end() && !it->second.istOrdner) eintraege_.erase(it);
}

bool FakeLinuxSystem::ordnerAnlegen(const std::string& pfad) {
    const std::string s = schluessel(pfad);
    protokoll.push_back("ordner " + s);
    if (ordnerFehler.count(s)) return false;
    // Checks the path and every parent for a file before making anything, so a refusal leaves no
    // half-made chain of folders.
    for (std::string teil = s; teil.size() > 1; teil = linux_pfad::ordner(teil)) {
        const Eintrag* e = finden(teil);
        if (e && !e->istOrdner) return false;
    }
    elternAnlegen(s);
    eintraege_[s].istOrdner = true;
    return true;
}

PfadArt FakeLinuxSystem::pfadPruefen(const std::string& pfad) {
    const Eintrag* e = finden(pfad);
    return {.gibtEs = e != nullptr, .istOrdner = e && e->istOrdner};
}

bool FakeLinuxSystem::gleicheDatei(const std::string& a, const std::string& b) {
    // There are no links here, so equal keys mean the same file. A missing path is not even the
    // same as itself.
    return finden(a) && schluessel(a) == schluessel(b);
}

bool FakeLinuxSystem::istAusfuehrbar(const std::string& pfad) {
    const Eintrag* e = finden(pfad);
    return e && !e->istOrdner && e->ausfuehrbar;
}

void FakeLinuxSystem::fehlerAusgeben(const std::string& text) {
    protokoll.push_back("stderr " + text);
    fehlerAusgabe.push_back(text);
}

Ergebnis<Bytes> FakeLinuxSystem::starten(const Start& start) {
    return startenMitFrist(start, std::nullopt);
}

Ergebnis<Bytes> FakeLinuxSystem::befristetStarten(const Start& start,
                                                  std::chrono::milliseconds frist) {
    return startenMitFrist(start, frist);
}

void FakeLinuxSystem::schlafen(std::chrono::milliseconds dauer) {
    protokoll.push_back("schlafen " + std::to_string(dauer.count()) + " ms");
    pausen.push_back(dauer);
    uhrWert += dauer;
}

// Common way for both kinds of start. The limit is only recorded, never enforced; a test that
// wants a timeout returns the failure from beimStart.
Ergebnis<Bytes> FakeLinuxSystem::startenMitFrist(const Start& start,
                                                 std::optional<std::chrono::milliseconds> frist) {
    protokoll.push_back("start " + start.programm);
    // starts and fristen grow together and before any check, so the same index belongs to the same
    // start, refused ones included.
    starts.push_back(start);
    fristen.push_back(frist);
    // "sh" is bare and looked up, "/bin/sh" is taken as it is, and "./sh" or "bin/sh" is refused
    // as relative.
    const bool bloss = start.programm.find('/') == std::string::npos;
    if (!bloss && !linux_pfad::istAbsolut(start.programm)) {
        return Fehler{genannt(start.programm, kNurRelativ)};
    }
    const std::string programm = bloss ? programmSuchen(*this, start.programm) : start.programm;
    if (programm.empty() || !istAusfuehrbar(programm)) {
        return Fehler{genannt(start.programm, kNichtGefunden)};
    }
    // beimStart is asked only once the program was found, and gets the start as requested, not the
    // looked-up path.
    if (beimStart) return beimStart(start);
    return Bytes{};
}

bool FakeLinuxSystem::signaturPruefen(const DienstSchluessel& schluessel,
                                      std::string_view nachricht, const Signatur& signatur) {
    protokoll.push_back("signatur");
    return posix::signaturGueltig(schluessel, nachricht, signatur);
}

}  // namespace quendrel::test
