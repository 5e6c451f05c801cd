// The support library's environment: one value of this process, and the block a child gets.
#include <gtest/gtest.h>

#include <vector>

#include "testumfeld.h"
#include "text.h"

namespace quendrel::test {
namespace {

using Eintraege = std::vector<std::string>;

// The block's entries, "NAME=value" each; the block must end with an empty one.
Eintraege eintraege(const std::wstring& block) {
    Eintraege aus;
    std::size_t anfang = 0;
    for (std::size_t ende;
         (ende = block.find(L'\0', anfang)) != std::wstring::npos && ende > anfang;
         anfang = ende + 1)
        aus.push_back(win::schmal(block.substr(anfang, ende - anfang)));
    EXPECT_EQ(block.size(), anfang + 1) << "the block ends with two zeros, and only there";
    return aus;
}

// The entries of the block whose name is `name`, without regard to case.
Eintraege mitNamen(const Eintraege& alle, const std::string& name) {
    Eintraege aus;
    for (const auto& e : alle)
        if (text::gleichOhneGross(e.substr(0, e.find('=', 1)), name)) aus.push_back(e);
    return aus;
}

TEST(Umgebungswert, UndefiniertLeerUndGrossKlein) {
    UmgebungsWert leer("QUENDREL_TEST_EMPTY", "");
    UmgebungsWert fehlt("QUENDREL_TEST_UNSET", std::nullopt);
    UmgebungsWert wert("QUENDREL_TEST_VALUE", "äöü €𝄞");
    EXPECT_EQ(stuetze::umgebungsWert("QUENDREL_TEST_EMPTY"), std::optional<std::string>(""));
    EXPECT_EQ(stuetze::umgebungsWert("QUENDREL_TEST_UNSET"), std::nullopt);
    EXPECT_EQ(stuetze::umgebungsWert("quendrel_test_value"), std::optional<std::string>("äöü €𝄞"));
}

TEST(Umgebungsblock, OhneAenderungenDieEigeneUmgebung) {
    UmgebungsWert wert("QUENDREL_TEST_VALUE", "eins");
    UmgebungsWert leer("QUENDREL_TEST_EMPTY", "");
    const auto alle = eintraege(stuetze::umgebungsBlock({}));
    EXPECT_EQ(mitNamen(alle, "QUENDREL_TEST_VALUE"), Eintraege{"QUENDREL_TEST_VALUE=eins"});
    EXPECT_EQ(mitNamen(alle, "QUENDREL_TEST_EMPTY"), Eintraege{"QUENDREL_TEST_EMPTY="});
    EXPECT_EQ(mitNamen(alle, "PATH").size(), 1u);
}

TEST(Umgebungsblock, AendernEntfernenHinzufuegenOhneRuecksichtAufGrossKlein) {
    UmgebungsWert wert("QUENDREL_TEST_VALUE", "alt");
    UmgebungsWert weg("QUENDREL_TEST_GONE", "alt");
    UmgebungsWert fehlt("QUENDREL_TEST_UNSET", std::nullopt);
    const auto alle = eintraege(stuetze::umgebungsBlock({
        {"quendrel_test_value", "neu"},
        {"Quendrel_Test_Gone", std::nullopt},
        {"QUENDREL_TEST_UNSET", std::nullopt},
        {"QUENDREL_TEST_NEW", ""},
    }));
    EXPECT_EQ(mitNamen(alle, "QUENDREL_TEST_VALUE"), Eintraege{"quendrel_test_value=neu"});
    EXPECT_EQ(mitNamen(alle, "QUENDREL_TEST_GONE"), Eintraege{});
    EXPECT_EQ(mitNamen(alle, "QUENDREL_TEST_UNSET"), Eintraege{});
    EXPECT_EQ(mitNamen(alle, "QUENDREL_TEST_NEW"), Eintraege{"QUENDREL_TEST_NEW="});
}

// "=C:=C:\..." holds a drive's current folder; its name is "=C:", the '=' in front included.
TEST(Umgebungsblock, LaufwerksEintraegeBleibenUndHeissenNachDemLaufwerk) {
    const std::wstring alt = L"=Q:";
    ASSERT_TRUE(SetEnvironmentVariableW(alt.c_str(), L"Q:\\ordner")) << GetLastError();
    const auto unveraendert = eintraege(stuetze::umgebungsBlock({{"QUENDREL_TEST_VALUE", "x"}}));
    const auto geaendert = eintraege(stuetze::umgebungsBlock({{"=q:", "Q:\\anders"}}));
    SetEnvironmentVariableW(alt.c_str(), nullptr);

    EXPECT_EQ(mitNamen(unveraendert, "=Q:"), Eintraege{"=Q:=Q:\\ordner"});
    EXPECT_EQ(mitNamen(geaendert, "=Q:"), Eintraege{"=q:=Q:\\anders"});
}

}  // namespace
}  // namespace quendrel::test
