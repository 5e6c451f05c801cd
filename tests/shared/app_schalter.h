// The switches a Chromium-family browser must receive for the app window, written out once for
// the native and the end-to-end tests alike.
#pragma once

#include <string>
#include <vector>

inline std::vector<std::string> appSchalter(const std::string& url, const std::string& profil,
                                            const std::string& pin) {
    std::vector<std::string> s = {
        "--app=" + url + "/app",  "--user-data-dir=" + profil,
        "--no-first-run",         "--no-default-browser-check",
        "--window-size=1280,820", "--autoplay-policy=no-user-gesture-required",
        "--class=Quendrel",
    };
    if (!pin.empty()) s.push_back("--ignore-certificate-errors-spki-list=" + pin);
    return s;
}
