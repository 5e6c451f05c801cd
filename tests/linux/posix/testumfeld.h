// What the POSIX layer's tests share: a fresh scratch folder per test, files prepared and read
// without the layer, variables set for one test, and waiting with a deadline.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "linux_system.h"

namespace quendrel::test {

// The child program of the start tests (kind.cpp).
inline const std::string kKind = QUENDREL_POSIX_KIND;

// The reason the layer gives for an error number, written out here from the system's text.
inline std::string grundVon(int fehler) {
    return std::string(std::strerror(fehler)) + " (Fehler " + std::to_string(fehler) + ")";
}

inline std::string inhaltVon(const std::string& pfad) {
    std::ifstream f(pfad, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

inline void dateiAnlegen(const std::string& pfad, const std::string& inhalt, mode_t rechte = 0644) {
    std::ofstream(pfad, std::ios::binary) << inhalt;
    ::chmod(pfad.c_str(), rechte);
}

inline mode_t rechteVon(const std::string& pfad) {
    struct stat info {};
    return ::stat(pfad.c_str(), &info) == 0 ? (info.st_mode & 07777) : mode_t(-1);
}

// Polls until `fertig` holds or the deadline has passed; true if it held.
inline bool wartenBis(const std::function<bool()>& fertig,
                      std::chrono::milliseconds frist = std::chrono::seconds(10)) {
    const auto ende = std::chrono::steady_clock::now() + frist;
    while (!fertig()) {
        if (std::chrono::steady_clock::now() > ende) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class PosixTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        std::string muster = std::string(tmp && *tmp ? tmp : "/tmp") + "/quendrel-posix-XXXXXX";
        ASSERT_NE(::mkdtemp(muster.data()), nullptr);
        // The real path, so that paths the system reports compare equal as text.
        ordner_ = std::filesystem::canonical(muster).string();
    }

    void TearDown() override {
        for (auto& [name, wert] : alteWerte_) {
            if (wert) ::setenv(name.c_str(), wert->c_str(), 1);
            else ::unsetenv(name.c_str());
        }
        std::error_code egal;
        std::filesystem::remove_all(ordner_, egal);
    }

    std::string in(const std::string& name) const { return ordner_ + "/" + name; }

    // For this test only; nothing: not defined.
    void umgebungSetzen(const std::string& name, const std::optional<std::string>& wert) {
        if (!alteWerte_.count(name)) {
            const char* alt = std::getenv(name.c_str());
            alteWerte_[name] = alt ? std::optional<std::string>(alt) : std::nullopt;
        }
        if (wert) ::setenv(name.c_str(), wert->c_str(), 1);
        else ::unsetenv(name.c_str());
    }

    LinuxSystem system_;
    std::string ordner_;

private:
    std::map<std::string, std::optional<std::string>> alteWerte_;
};

}  // namespace quendrel::test
