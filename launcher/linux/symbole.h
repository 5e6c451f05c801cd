// The logo as data: the icon file and the scalable drawing are built into the program, and the
// icon theme's PNG sizes are taken from the icon file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quendrel::symbole {

// One square PNG image of an icon file. `bytes` points into the file's bytes.
struct PngBild {
    std::uint32_t groesse = 0;  // width and height in pixels, as the image's own header says
    std::string_view bytes;
};

// The PNG images of an icon file (ICO) in the order of its directory, each size once (the first
// image of a size wins). An image that lies outside the file, is no PNG, or is not square is
// passed over; a file whose header or directory is damaged or cut off gives none.
std::vector<PngBild> pngBilder(std::string_view ico);

// The bytes of launcher/icon.ico, as they were at build time.
std::string_view eingebautesIco();
// The bytes of the logo's drawing launcher/icon/quendrel.svg, as they were at build time.
std::string_view eingebautesSvg();

}  // namespace quendrel::symbole
