// Numbers in either byte order: bytes above 0x7F are never taken as negative, and widths stay apart.
#include <gtest/gtest.h>

#include <string>

#include "bytes.h"

namespace quendrel {
namespace {

TEST(LittleEndian, LesenSchreibenHinUndZurueck) {
    const std::string bytes("\x01\xFF\x80\x7F\xFE", 5);
    EXPECT_EQ(leLesen(bytes, 1, 1), 0xFFu);
    EXPECT_EQ(leLesen(bytes, 1, 2), 0x80FFu);
    EXPECT_EQ(leLesen(bytes, 0, 4), 0x7F80FF01u);
    EXPECT_EQ(leLesen(bytes, 1, 4), 0xFE7F80FFu);

    EXPECT_EQ(leBytes(0x12345678), std::string("\x78\x56\x34\x12", 4));
    std::string bild(8, '\0');
    leSchreiben(bild, 2, 0xFFFFFFF8);
    EXPECT_EQ(bild, std::string("\0\0\xF8\xFF\xFF\xFF\0\0", 8));
    EXPECT_EQ(leLesen(bild, 2, 4), 0xFFFFFFF8u);

    leSchreiben(bild, 0, 0xABCD1234, 2);  // only the low bytes, only the two places
    EXPECT_EQ(bild, std::string("\x34\x12\xF8\xFF\xFF\xFF\0\0", 8));
}

TEST(BigEndian, LiestVomHoechstenByteAn) {
    const std::string bytes("\x01\xFF\x80\x7F", 4);
    EXPECT_EQ(beLesen(bytes, 0, 4), 0x01FF807Fu);
    EXPECT_EQ(beLesen(bytes, 1, 2), 0xFF80u);
    EXPECT_EQ(beLesen(bytes, 3, 1), 0x7Fu);
}

}  // namespace
}  // namespace quendrel
