// Random argument lists through the launcher's own child start into a real child: whatever the
// quoting does, the child's C run-time must parse back exactly the list that was given.
// QUENDREL_QUOTING_SEED=N repeats a reported run; QUENDREL_QUOTING_LISTS=N changes how many lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sstream>
#include <vector>

#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

using ZitatZufallTest = MitOrdner;

unsigned long zahlAusUmgebung(const char* name, unsigned long sonst) {
    auto wert = stuetze::umgebungsWert(name);
    return wert && !wert->empty() ? std::strtoul(wert->c_str(), nullptr, 10) : sonst;
}

// The pieces the C run-time's rules turn on, weighted towards the tricky ones: backslash runs
// that end at a quote, at a space or at the end of the argument.
class Zufall {
public:
    explicit Zufall(unsigned long saat) : gen_(saat) {}

    std::vector<std::string> liste() {
        std::vector<std::string> argumente(zahl(0, 7));
        for (auto& a : argumente) a = argument();
        return argumente;
    }

private:
    std::size_t zahl(std::size_t von, std::size_t bis) {
        return std::uniform_int_distribution<std::size_t>(von, bis)(gen_);
    }

    std::string argument() {
        if (zahl(0, 9) == 0) return "";
        std::string a;
        for (std::size_t n = zahl(1, 8); n > 0; --n) a += stueck();
        return a;
    }

    std::string stueck() {
        static const std::vector<std::string> festeStuecke = {
            " ", "  ", "\t", "\"",   "\"\"", "\n", "\r\n",   "'",  "a", "Zeile", "C:\\Pfad\\",
            "ä", "ß",  "€",  "日本", "𝄞",    "😀",  "^&|<>%", "*?", "=", ";",     "--x=",
        };
        switch (zahl(0, 3)) {
            case 0:  // a run of backslashes, then maybe a quote right after it
                return std::string(zahl(1, 5), '\\') + (zahl(0, 1) ? "\"" : "");
            case 1: return einZeichen();
            default: return festeStuecke[zahl(0, festeStuecke.size() - 1)];
        }
    }

    // Any code point but zero and the surrogates, from each plane's range in turn.
    std::string einZeichen() {
        char32_t c = 0;
        switch (zahl(0, 3)) {
            case 0: c = static_cast<char32_t>(zahl(1, 0x7F)); break;
            case 1: c = static_cast<char32_t>(zahl(0x80, 0x7FF)); break;
            case 2: c = static_cast<char32_t>(zahl(0x800, 0xFFFD)); break;
            default: c = static_cast<char32_t>(zahl(0x10000, 0x10FFFF)); break;
        }
        if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
        return text::kodieren(std::u32string(1, c));
    }

    std::mt19937_64 gen_;
};

// Bytes as escapes, so that a failure shows what differs in a tab, a line feed or a quote.
std::string zeigen(const std::vector<std::string>& liste) {
    std::ostringstream aus;
    for (const auto& a : liste) {
        aus << " [";
        for (unsigned char c : a) {
            if (c >= 0x20 && c < 0x7F && c != '\\') {
                aus << c;
            } else {
                static const char* ziffern = "0123456789abcdef";
                aus << "\\x" << ziffern[c >> 4] << ziffern[c & 15];
            }
        }
        aus << "]";
    }
    return aus.str();
}

TEST_F(ZitatZufallTest, ZufaelligeListenKommenUnveraendertAn) {
    // A program path with spaces and a non-ASCII letter takes every other list.
    const std::string mitLeerzeichen = in("Ordner mit Leerzeichen ä\\kind.exe");
    ASSERT_TRUE(CreateDirectoryW(w(in("Ordner mit Leerzeichen ä")).c_str(), nullptr));
    ASSERT_TRUE(CopyFileW(w(kindPfad()).c_str(), w(mitLeerzeichen).c_str(), FALSE));

    const unsigned long saat = zahlAusUmgebung("QUENDREL_QUOTING_SEED", 20240611);
    const unsigned long listen = zahlAusUmgebung("QUENDREL_QUOTING_LISTS", 300);
    Zufall zufall(saat);
    int fehler = 0;
    for (unsigned long i = 0; i < listen && fehler < 5; ++i) {
        const std::vector<std::string> liste = zufall.liste();
        const std::string& programm = i % 2 ? mitLeerzeichen : kindPfad();
        std::vector<std::string> argumente{"echo"};
        argumente.insert(argumente.end(), liste.begin(), liste.end());
        const Start start{
            .programm = programm, .argumente = argumente, .warten = Warten::mitAusgabe};
        auto ausgabe = system_.starten(start);
        // Wine's CreateProcessW now and then fails once with an internal error (1359) in a long
        // series of starts; the quoting is not what failed then, so one more try is allowed.
        if (!ausgabe) ausgabe = system_.starten(start);
        ASSERT_TRUE(ausgabe) << ausgabe.fehler() << " (Saat " << saat << ", Liste " << i << ":"
                             << zeigen(liste) << ")";
        const std::vector<std::string> angekommen = zerlegen(*ausgabe);
        if (angekommen != liste) {
            ++fehler;
            ADD_FAILURE() << "Saat " << saat << ", Liste " << i << " (" << programm << ")\n"
                          << "  gegeben:    " << zeigen(liste) << "\n"
                          << "  angekommen: " << zeigen(angekommen);
        }
    }
}

}  // namespace
}  // namespace quendrel::test
