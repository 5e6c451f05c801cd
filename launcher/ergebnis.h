// Errors as values: a result holds either its value or the reason it is missing.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace quendrel {

struct Fehler {
    std::string text;  // names what failed and why, in words fit for a message box
};

template <class T>
class [[nodiscard]] Ergebnis {
public:
    Ergebnis(T wert) : inhalt_(std::move(wert)) {}
    Ergebnis(Fehler fehler) : inhalt_(std::move(fehler)) {}

    bool ok() const noexcept { return inhalt_.index() == 0; }
    explicit operator bool() const noexcept { return ok(); }

    T& wert() & { return std::get<0>(inhalt_); }
    const T& wert() const& { return std::get<0>(inhalt_); }
    T&& wert() && { return std::get<0>(std::move(inhalt_)); }
    T& operator*() & { return wert(); }
    const T& operator*() const& { return wert(); }
    const T* operator->() const { return &wert(); }

    const std::string& fehler() const { return std::get<1>(inhalt_).text; }

private:
    std::variant<T, Fehler> inhalt_;
};

template <>
class [[nodiscard]] Ergebnis<void> {
public:
    Ergebnis() = default;
    Ergebnis(Fehler fehler) : fehler_(std::move(fehler.text)), ok_(false) {}

    bool ok() const noexcept { return ok_; }
    explicit operator bool() const noexcept { return ok_; }
    const std::string& fehler() const { return fehler_; }

private:
    std::string fehler_;
    bool ok_ = true;
};

}  // namespace quendrel
