// The download service's side for the tests: P-256 keys made by OpenSSL for this test run alone,
// their signatures over records, and the cases of a keyed launcher that both systems' stages run.
#pragma once

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dienst_signatur.h"

namespace quendrel::test {

class TestSchluessel {
public:
    TestSchluessel();  // a fresh key pair
    TestSchluessel(const TestSchluessel&) = delete;
    TestSchluessel& operator=(const TestSchluessel&) = delete;
    ~TestSchluessel();

    const DienstSchluessel& punkt() const { return punkt_; }
    // The record's `sig`, as the service writes it.
    std::string signieren(const std::string& url, const std::string& pin) const;

private:
    struct Paar;
    std::unique_ptr<Paar> paar_;
    DienstSchluessel punkt_{};
};

// One start of a keyed launcher trusting `erster` and `zweiter`.
struct SignaturFall {
    enum class Ausgang {
        oeffnet,       // `url` opens
        warnung,       // the box of an address the service did not sign, and nothing else
        keineAdresse,  // the missing-address message
    };
    const char* name;
    std::optional<std::string> block;       // the tail block's JSON
    std::optional<std::string> serverJson;  // beside the download
    Ausgang ausgang;
    std::string url = {};
    bool ausServerJson = false;  // the record counted from the server.json
};

inline constexpr const char* kSignierteUrl = "https://chat.example:8443";
inline constexpr const char* kSigniertePin = "sha256/q1u2e3n4d5r6e7l8AAAAAAAAAAAAAAAAAAAAAAAAAAA=";

std::vector<SignaturFall> signaturFaelle(const TestSchluessel& erster,
                                         const TestSchluessel& zweiter);

// Whether the fake's protocol shows the file read whole.
template <class Fake>
bool gelesen(const Fake& system, const std::string& pfad) {
    const auto& p = system.protokoll;
    return std::find(p.begin(), p.end(), "lesen " + pfad) != p.end();
}

}  // namespace quendrel::test
