// Errors as values: a result holds either its value or the reason it is missing.
#pragma once

#include <optional>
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

    // The reason, or "" when there is a value.
    std::string fehler() const { return ok() ? std::string() : std::get<1>(inhalt_).text; }
    // The error itself, to pass on as the result of another type: `return x.fehlerWert();`. Only
    // for a result that failed; asked of one that holds a value it throws, as wert() does when
    // asked of a failed one, so that passing on can never drop a value unnoticed.
    const Fehler& fehlerWert() const& { return std::get<1>(inhalt_); }
    Fehler fehlerWert() && { return std::get<1>(std::move(inhalt_)); }

private:
    std::variant<T, Fehler> inhalt_;
};

template <>
class [[nodiscard]] Ergebnis<void> {
public:
    Ergebnis() = default;
    Ergebnis(Fehler fehler) : fehler_(std::move(fehler)) {}

    bool ok() const noexcept { return !fehler_; }
    explicit operator bool() const noexcept { return ok(); }

    // The reason, or "" when nothing failed.
    std::string fehler() const { return fehler_ ? fehler_->text : std::string(); }
    // As Ergebnis<T>::fehlerWert(): only for a result that failed, else it throws.
    const Fehler& fehlerWert() const& { return fehler_ ? *fehler_ : keinFehler(); }
    Fehler fehlerWert() && { return fehler_ ? std::move(*fehler_) : keinFehler(); }

private:
    [[noreturn]] static const Fehler& keinFehler() { throw std::bad_variant_access(); }

    std::optional<Fehler> fehler_;
};

}  // namespace quendrel
