// Windows path text: volumes, cleaning, joining, parent and last element.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "pfad.h"

namespace quendrel::pfad {
namespace {

using Paar = std::pair<const char*, const char*>;

TEST(Laufwerk, ErkenntJedeArtVonVolumen) {
    const Paar faelle[] = {
        {"", ""},
        {"a\\b", ""},
        {"\\a", ""},
        {"C:", "C:"},
        {"c:a", "c:"},
        {"C:\\a", "C:"},
        {"\\\\server\\share\\a", "\\\\server\\share"},
        {"//server/share/a", "//server/share"},
        {"\\\\server", "\\\\server"},
        {"\\\\?\\C:\\a", "\\\\?\\C:"},
        {"\\\\.\\pipe\\x", "\\\\.\\pipe"},
        {"\\\\.\\UNC\\server\\share\\a", "\\\\.\\UNC\\server\\share"},
        {"\\\\?\\Volume{1}\\a", "\\\\?\\Volume{1}"},
        {"\\??\\C:\\a", "\\??\\C:"},
        {"\\\\.", "\\\\."},
        {"foo:bar", ""},
    };
    for (auto [p, v] : faelle) EXPECT_EQ(laufwerk(p), v) << p;
}

TEST(IstAbsolut, NurMitVolumenUndWurzel) {
    for (const char* p : {"C:\\", "C:/a", "\\\\server\\share", "\\\\server\\share\\a",
                          "\\\\?\\C:\\a", "\\\\.\\pipe"}) {
        EXPECT_TRUE(istAbsolut(p)) << p;
    }
    for (const char* p : {"", "a", "C:", "C:a", "\\a", "/a", ".\\a"})
        EXPECT_FALSE(istAbsolut(p)) << p;
}

TEST(Saeubern, Tabelle) {
    const Paar faelle[] = {
        {"", "."},
        {".", "."},
        {"a/b", "a\\b"},
        {"a//b\\\\c\\", "a\\b\\c"},
        {"a\\.\\b\\.", "a\\b"},
        {"a\\b\\..\\c", "a\\c"},
        {"a\\..", "."},
        {"..\\..\\a", "..\\..\\a"},
        {"a\\..\\..\\b", "..\\b"},
        {"\\", "\\"},
        {"/", "\\"},
        {"\\..\\a", "\\a"},
        {"c:", "c:."},
        {"c:\\", "c:\\"},
        {"C:\\..\\abc", "C:\\abc"},
        {"c:\\abc\\def\\..\\..", "c:\\"},
        {"C:\\Users\\ana\\..\\..\\..\\Windows", "C:\\Windows"},
        {"c:abc\\..\\..\\.\\.\\..\\def", "c:..\\..\\def"},
        {"c:..\\abc", "c:..\\abc"},
        {"c:\\b:\\..\\..\\..\\d:", "c:\\d:"},
        {"\\\\host\\share\\foo\\..\\bar", "\\\\host\\share\\bar"},
        {"//host/share/foo/../baz", "\\\\host\\share\\baz"},
        {"\\\\host\\share\\foo\\..\\..\\..\\..\\bar", "\\\\host\\share\\bar"},
        {"\\\\host\\share", "\\\\host\\share"},
        {"\\\\i\\..\\c$", "\\\\i\\..\\c$"},
        {"\\\\.\\C:\\a\\..\\..\\..\\..\\bar", "\\\\.\\C:\\bar"},
        {"\\\\.\\C:\\\\\\\\a", "\\\\.\\C:\\a"},
        {"\\\\?\\C:\\", "\\\\?\\C:\\"},
        {"\\\\?\\C:\\a\\..", "\\\\?\\C:\\"},
        {"//abc", "\\\\abc"},
        {"///abc", "\\\\\\abc"},
        {"//abc//", "\\\\abc\\\\"},
        // Cleaning must not turn a relative path into one with a volume.
        {"a/../c:", ".\\c:"},
        {"a\\..\\c:\\a", ".\\c:\\a"},
        {"a/../../c:", "..\\c:"},
        {".\\c:", ".\\c:"},
        {"foo:bar", "foo:bar"},
        {"/a/../?"
         "?/a",
         "\\.\\??\\a"},  // split: "??/" would read as a trigraph
    };
    for (auto [ein, aus] : faelle) EXPECT_EQ(saeubern(ein), aus) << ein;
}

TEST(Verbinden, Tabelle) {
    struct Fall {
        std::initializer_list<std::string_view> teile;
        const char* ergebnis;
    };
    const Fall faelle[] = {
        {{}, ""},
        {{"", ""}, ""},
        {{"", "Quendrel", "Profil"}, "Quendrel\\Profil"},
        {{"C:\\Users\\ana\\AppData\\Roaming", "Quendrel", "Profil"},
         "C:\\Users\\ana\\AppData\\Roaming\\Quendrel\\Profil"},
        {{"C:\\Windows\\", "System32"}, "C:\\Windows\\System32"},
        {{"C:\\Windows\\", ""}, "C:\\Windows"},
        {{"C:\\app", "..", "Resources", "server.json"}, "C:\\Resources\\server.json"},
        {{"C:\\", "..", "x"}, "C:\\x"},
        {{"C:", "a"}, "C:a"},
        {{"C:", "", "b"}, "C:b"},
        {{"C:", ""}, "C:."},
        {{"C:", "\\a"}, "C:\\a"},
        {{"C:.", "a"}, "C:a"},
        {{"C:a", "b", "d"}, "C:a\\b\\d"},
        {{"a", "", "\\b"}, "a\\b"},
        {{"\\\\host\\share", "foo"}, "\\\\host\\share\\foo"},
        {{"//host/share", "foo/bar"}, "\\\\host\\share\\foo\\bar"},
        {{"\\", "a"}, "\\a"},
        {{"\\", "\\\\a\\b", "c"}, "\\a\\b\\c"},  // no UNC path out of parts that are none
        {{"\\\\", "a", "b"}, "\\\\a\\b"},
        {{"a:\\b\\c", "x\\..\\y:\\..\\..\\z"}, "a:\\b\\z"},
        {{"\\", "??\\a"}, "\\.\\??\\a"},
    };
    for (const auto& f : faelle) {
        std::string beschreibung;
        for (auto t : f.teile) beschreibung += "[" + std::string(t) + "]";
        EXPECT_EQ(verbinden(f.teile), f.ergebnis) << beschreibung;
    }
}

TEST(Ordner, Tabelle) {
    const Paar faelle[] = {
        {"", "."},
        {"a", "."},
        {"a\\b", "a"},
        {"a/b/", "a\\b"},
        {"C:\\a", "C:\\"},
        {"C:\\a\\b", "C:\\a"},
        {"C:\\a\\..\\b\\c", "C:\\b"},
        {"C:\\", "C:\\"},
        {"c:", "c:."},
        {"c:a\\b", "c:a"},
        {"c:a", "c:."},
        {"\\\\host\\share", "\\\\host\\share"},
        {"\\\\host\\share\\", "\\\\host\\share\\"},
        {"\\\\host\\share\\a", "\\\\host\\share\\"},
        {"//host/share/a/b", "\\\\host\\share\\a"},
        {"\\\\\\\\", "\\\\\\\\"},
        {"\\\\?\\C:\\x\\Quendrel.exe", "\\\\?\\C:\\x"},
        // A "c:" or "\\??" further in is no volume: the parent stays clean and gets shorter.
        {"C:c:\\users\\x", "C:c:\\users"},
        {"C:c:\\", "C:c:"},
        {"C:c:", "C:."},
        {"[:\\??\\x", "[:\\??"},
    };
    for (auto [ein, aus] : faelle) EXPECT_EQ(ordner(ein), aus) << ein;
}

TEST(Dateiname, Tabelle) {
    const Paar faelle[] = {
        {"", "."},
        {"a", "a"},
        {"C:\\x\\Quendrel.exe", "Quendrel.exe"},
        {"C:/x/y/", "y"},
        {"a\\b\\\\", "b"},
        {"C:\\", "\\"},
        {"c:", "\\"},
        {"c:.", "."},
        {"c:a\\b", "b"},
        {"c:a", "a"},
        {"\\\\host\\share\\", "\\"},
        {"\\\\host\\share\\a", "a"},
        {"\\", "\\"},
    };
    for (auto [ein, aus] : faelle) EXPECT_EQ(dateiname(ein), aus) << ein;
}

// As it stands, unlike dateiname: a trailing separator leaves nothing, a drive stays.
TEST(LetzterTeil, Tabelle) {
    const Paar faelle[] = {
        {"", ""},        {"a", "a"},     {"C:\\x\\a*.exe", "a*.exe"}, {"C:/x/y", "y"},
        {"C:\\x\\", ""}, {"c:a", "c:a"}, {"\\\\?\\C:", "C:"},
    };
    for (auto [ein, aus] : faelle) EXPECT_EQ(letzterTeil(ein), aus) << ein;
}

// What a symbolic link stores for an absolute target, in the form every other path is compared
// with. The Win32 layer and the own-path walk both apply it, so a form must stay itself.
TEST(GewoehnlicheForm, Tabelle) {
    const Paar faelle[] = {
        {"\\??\\C:\\Apps\\Q", "C:\\Apps\\Q"},
        {"\\??\\c:/x", "c:/x"},
        {"\\\\?\\C:\\x", "C:\\x"},
        {"\\??\\UNC\\nas\\daten", "\\\\nas\\daten"},
        {"\\??\\unc\\nas\\daten", "\\\\nas\\daten"},
        {"\\\\?\\UNC\\nas\\daten", "\\\\nas\\daten"},
        // Unknown to Win32 in the kernel's form; the long prefix keeps it absolute.
        {"\\??\\Volume{1234}\\x", "\\\\?\\Volume{1234}\\x"},
        {"\\\\?\\Volume{1234}\\x", "\\\\?\\Volume{1234}\\x"},
        {"\\??\\", "\\\\?\\"},
        {"\\??\\C:", "\\\\?\\C:"},
        {"\\??", "\\??"},
        {"C:\\??\\x", "C:\\??\\x"},
        {"\\\\.\\C:\\x", "\\\\.\\C:\\x"},
        {"..\\x", "..\\x"},
        {"", ""},
    };
    for (auto [ein, aus] : faelle) {
        EXPECT_EQ(gewoehnlicheForm(ein), aus) << ein;
        EXPECT_EQ(gewoehnlicheForm(aus), aus) << aus;
    }
}

TEST(Endung, Tabelle) {
    const Paar faelle[] = {
        {"", ""},           {"a", ""},        {"a.exe", ".exe"}, {"C:\\x\\a.tar.gz", ".gz"},
        {"C:\\x.y\\a", ""}, {"C:/x.y/a", ""}, {"a.", "."},       {".profile", ".profile"},
        {"a.exe\\", ""},
    };
    for (auto [ein, aus] : faelle) EXPECT_EQ(endung(ein), aus) << ein;
}

}  // namespace
}  // namespace quendrel::pfad
