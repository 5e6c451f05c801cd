// Results that hold a value or an error, and errors passed on from one result type to another.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <variant>

#include "ergebnis.h"

namespace quendrel {
namespace {

// Each result once ok and once failed, through the same questions.
struct Fall {
    const char* name;
    bool ok;
    std::string fehler;  // what fehler() says
};

class BeideArten : public ::testing::TestWithParam<Fall> {
protected:
    Ergebnis<int> mitWert() const {
        return GetParam().ok ? Ergebnis<int>(7) : Fehler{GetParam().fehler};
    }
    Ergebnis<void> ohneWert() const {
        return GetParam().ok ? Ergebnis<void>() : Fehler{GetParam().fehler};
    }
};

TEST_P(BeideArten, FehlerTextIstLeerGenauWennOk) {
    for (const std::string& text : {mitWert().fehler(), ohneWert().fehler()})
        EXPECT_EQ(text, GetParam().fehler);
    EXPECT_EQ(mitWert().ok(), GetParam().ok);
    EXPECT_EQ(ohneWert().ok(), GetParam().ok);
    EXPECT_EQ(static_cast<bool>(mitWert()), GetParam().ok);
}

TEST_P(BeideArten, WeitergebenNurVomFehlschlag) {
    const auto weiter = [](auto quelle) -> Ergebnis<std::string> {
        if (!quelle) return quelle.fehlerWert();
        return std::string("weiter");
    };
    for (const auto& ergebnis : {weiter(mitWert()), weiter(ohneWert())}) {
        EXPECT_EQ(ergebnis.ok(), GetParam().ok);
        EXPECT_EQ(ergebnis.fehler(), GetParam().fehler);
        if (GetParam().ok) {
            EXPECT_EQ(*ergebnis, "weiter");
        }
    }
}

// Asking an ok result for its error, or a failed one for its value, never yields a made-up one.
TEST_P(BeideArten, FalscheSeiteWirft) {
    if (GetParam().ok) {
        EXPECT_THROW((void)mitWert().fehlerWert(), std::bad_variant_access);
        EXPECT_THROW((void)ohneWert().fehlerWert(), std::bad_variant_access);
        const auto gehalten = ohneWert();
        EXPECT_THROW((void)gehalten.fehlerWert(), std::bad_variant_access);
    } else {
        EXPECT_THROW((void)mitWert().wert(), std::bad_variant_access);
        EXPECT_EQ(mitWert().fehlerWert().text, GetParam().fehler);
        const auto gehalten = ohneWert();
        EXPECT_EQ(gehalten.fehlerWert().text, GetParam().fehler);
    }
}

INSTANTIATE_TEST_SUITE_P(Tabelle, BeideArten,
                         ::testing::Values(Fall{"ok", true, ""},
                                           Fall{"fehler", false,
                                                "\u201EC:\\x\u201C: nicht vorhanden"},
                                           // An error may have no words; it is still an error.
                                           Fall{"fehlerOhneText", false, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Ergebnis, WertNurVerschiebbarerTypenGehtHinaus) {
    Ergebnis<std::unique_ptr<int>> r(std::make_unique<int>(3));
    std::unique_ptr<int> p = std::move(r).wert();
    EXPECT_EQ(*p, 3);
    Ergebnis<std::unique_ptr<int>> f(Fehler{"weg"});
    EXPECT_EQ(std::move(f).fehlerWert().text, "weg");
}

// One result type is never taken for another: only its error passes, and only by name.
static_assert(!std::is_convertible_v<Ergebnis<int>, Ergebnis<std::string>>);
static_assert(!std::is_constructible_v<Ergebnis<std::string>, Ergebnis<int>>);
static_assert(!std::is_constructible_v<Ergebnis<int>, Ergebnis<void>>);
static_assert(std::is_convertible_v<Fehler, Ergebnis<int>> &&
              std::is_convertible_v<Fehler, Ergebnis<void>>);

}  // namespace
}  // namespace quendrel
