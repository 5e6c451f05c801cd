// The browser families: which browsers understand the app-window switches.
#pragma once

#include <string>
#include <string_view>

namespace quendrel {

// "chromium", "andere" or "" for a program path, a Windows ProgId or a Linux desktop-file id.
std::string browserArt(std::string_view text);

}  // namespace quendrel
