// Move-only owners for the handles of the Win32 layer. File handles and kernel handles differ in
// what "none" looks like (INVALID_HANDLE_VALUE against null), so each kind has its own type and
// one can never be mistaken for the other.
#pragma once

#include <utility>

#include "win32.h"

namespace quendrel::win {

template <class Art>
class Besitz {
public:
    using Wert = typename Art::Wert;

    Besitz() noexcept = default;
    explicit Besitz(Wert wert) noexcept : wert_(wert) {}
    Besitz(Besitz&& anderer) noexcept : wert_(anderer.abgeben()) {}
    Besitz& operator=(Besitz&& anderer) noexcept {
        if (this != &anderer) zuruecksetzen(anderer.abgeben());
        return *this;
    }
    Besitz(const Besitz&) = delete;
    Besitz& operator=(const Besitz&) = delete;
    ~Besitz() { zuruecksetzen(); }

    [[nodiscard]] bool gueltig() const noexcept { return wert_ != Art::kein(); }
    explicit operator bool() const noexcept { return gueltig(); }
    [[nodiscard]] Wert get() const noexcept { return wert_; }

    // Gives up ownership; the caller closes it.
    [[nodiscard]] Wert abgeben() noexcept { return std::exchange(wert_, Art::kein()); }

    // Closing must not disturb the caller's reading of GetLastError() after a failed call.
    void zuruecksetzen(Wert neu = Art::kein()) noexcept {
        if (gueltig()) {
            DWORD letzter = GetLastError();
            Art::schliessen(wert_);
            SetLastError(letzter);
        }
        wert_ = neu;
    }

private:
    Wert wert_ = Art::kein();
};

struct DateiArt {
    using Wert = HANDLE;
    static Wert kein() noexcept { return INVALID_HANDLE_VALUE; }
    static void schliessen(Wert h) noexcept { CloseHandle(h); }
};

struct KernArt {
    using Wert = HANDLE;
    static Wert kein() noexcept { return nullptr; }
    static void schliessen(Wert h) noexcept { CloseHandle(h); }
};

struct SucheArt {
    using Wert = HANDLE;
    static Wert kein() noexcept { return INVALID_HANDLE_VALUE; }
    static void schliessen(Wert h) noexcept { FindClose(h); }
};

struct AktKontextArt {
    using Wert = HANDLE;
    static Wert kein() noexcept { return INVALID_HANDLE_VALUE; }
    static void schliessen(Wert h) noexcept { ReleaseActCtx(h); }
};

// What CreateFileW and CreatePipe hand out.
using DateiHandle = Besitz<DateiArt>;
// Processes, threads, events: what CreateProcessW and CreateEventW hand out.
using KernHandle = Besitz<KernArt>;
// What FindFirstFileExW hands out.
using SucheHandle = Besitz<SucheArt>;
// What CreateActCtxW hands out.
using AktKontextHandle = Besitz<AktKontextArt>;

// An activation context made the current one of this thread for the life of the object. The system
// wants activations undone in reverse order on the same thread, so the object can be moved out of
// the function that made it but never assigned over another.
class AktKontextAktiv {
public:
    AktKontextAktiv() noexcept = default;
    // Takes the context; if it cannot be activated, it is released at once and nothing changes.
    explicit AktKontextAktiv(AktKontextHandle kontext) noexcept {
        if (kontext && ActivateActCtx(kontext.get(), &cookie_)) {
            kontext_ = std::move(kontext);
            aktiv_ = true;
        }
    }
    AktKontextAktiv(AktKontextAktiv&& anderer) noexcept
        : kontext_(std::move(anderer.kontext_)), cookie_(anderer.cookie_),
          aktiv_(std::exchange(anderer.aktiv_, false)) {}
    AktKontextAktiv& operator=(AktKontextAktiv&&) = delete;
    AktKontextAktiv(const AktKontextAktiv&) = delete;
    AktKontextAktiv& operator=(const AktKontextAktiv&) = delete;
    ~AktKontextAktiv() {
        if (aktiv_) {
            DWORD letzter = GetLastError();
            DeactivateActCtx(0, cookie_);
            SetLastError(letzter);
        }
    }

    [[nodiscard]] bool aktiv() const noexcept { return aktiv_; }

private:
    AktKontextHandle kontext_;
    ULONG_PTR cookie_ = 0;
    bool aktiv_ = false;
};

}  // namespace quendrel::win
