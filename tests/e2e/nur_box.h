// A run that ended after one box of the launcher's, with OK alone, and did nothing else: no
// registry query, no installation, no hand-off.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"

namespace quendrel::e2e {

enum class BoxSymbol { info, warnung };

inline void nurDieseBox(const Fall& fall, const Lauf& lauf, const std::string& text,
                        BoxSymbol symbol) {
    ASSERT_TRUE(lauf.beendet) << lauf.bericht();
    EXPECT_EQ(lauf.exitCode, 0u);
    ASSERT_EQ(lauf.ereignisse.size(), 1u) << lauf.bericht();
    const Ereignis& box = lauf.ereignisse[0];
    ASSERT_EQ(box.art, Ereignis::Art::box) << lauf.bericht();
    EXPECT_EQ(box.titel, "Quendrel");
    EXPECT_EQ(box.text, text);
    EXPECT_EQ(box.infoSymbol, symbol == BoxSymbol::info) << box.roh;
    EXPECT_EQ(box.warnSymbol, symbol == BoxSymbol::warnung) << box.roh;
    EXPECT_EQ(box.knoepfe, std::vector<int>{1}) << box.roh;  // IDOK
    EXPECT_EQ(fall.dateienUnter("local"), std::vector<std::string>{});
    EXPECT_EQ(fall.dateienUnter("roaming"), std::vector<std::string>{});
}

}  // namespace quendrel::e2e
