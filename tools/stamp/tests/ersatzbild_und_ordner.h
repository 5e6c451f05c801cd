// What the tool's tests share: a small stand-in for a launcher image, stamping it in memory,
// and a folder of their own for each test.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "bild.h"
#include "bytes.h"
#include "plan.h"
#include "stempel.h"
#include "ziel.h"

namespace quendrel::stempel::test {

// The smallest bytes that pass for a Windows program: a DOS header whose e_lfanew points at
// "PE\0\0" and a COFF header without sections, then filler up to `groesse`.
inline std::string programmbild(std::size_t groesse = 512, std::uint32_t peStelle = 0x80) {
    std::string bild(std::max<std::size_t>(groesse, peStelle + 24), '\0');
    bild[0] = 'M';
    bild[1] = 'Z';
    leSchreiben(bild, 0x3C, peStelle);
    bild.replace(peStelle, 4, std::string("PE\0\0", 4));
    // Line feeds and '#' in the image itself, as real code and data hold them.
    bild[peStelle + 8] = '\n';
    bild[peStelle + 9] = '#';
    return bild;
}

// The image check for bytes in memory.
inline Ergebnis<Bildkopf> programmbildPruefen(std::string_view bild) {
    return stempel::programmbildPruefen(TextQuelle(bild));
}

// An image in memory, Windows or Linux, stamped as the tool stamps a file: headers checked,
// planned, carried out.
inline Ergebnis<Bytes> stempeln(std::string_view launcher, const Ziel& ziel) {
    const TextQuelle quelle(launcher);
    const auto kopf = launcherbildPruefen(quelle);
    if (!kopf) return kopf.fehlerWert();
    const auto plan = stempelPlan(quelle, *kopf, ziel);
    if (!plan) return plan.fehlerWert();
    Bytes bytes;
    auto geschrieben = planDurchlaufen(*plan, quelle, [&](std::string_view teil) -> Ergebnis<void> {
        bytes.append(teil);
        return {};
    });
    if (!geschrieben) return geschrieben.fehlerWert();
    return bytes;
}

inline std::string lesen(const std::filesystem::path& pfad) {
    std::ifstream datei(pfad, std::ios::binary);
    return {std::istreambuf_iterator<char>(datei), {}};
}

inline void schreiben(const std::filesystem::path& pfad, const std::string& inhalt) {
    std::ofstream(pfad, std::ios::binary) << inhalt;
}

// A fresh, empty folder per test, removed afterwards.
class MitOrdner : public ::testing::Test {
protected:
    void SetUp() override {
        std::string vorlage =
            (std::filesystem::temp_directory_path() / "stamp-test-XXXXXX").string();
        ASSERT_NE(::mkdtemp(vorlage.data()), nullptr);
        ordner = vorlage;
    }
    void TearDown() override { std::filesystem::remove_all(ordner); }

    std::set<std::string> dateinamen() const {
        std::set<std::string> namen;
        for (const auto& eintrag : std::filesystem::directory_iterator(ordner)) {
            namen.insert(eintrag.path().filename().string());
        }
        return namen;
    }

    std::filesystem::path ordner;
};

}  // namespace quendrel::stempel::test
