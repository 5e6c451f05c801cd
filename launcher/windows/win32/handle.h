// Move-only owners for the handles of the Win32 layer. File handles and kernel handles differ in
// what "none" looks like (INVALID_HANDLE_VALUE against null), so each kind has its own type and
// one can never be mistaken for the other. COM interfaces and the apartment have owners of their
// own at the end.
#pragma once

#include <utility>

#include "win32.h"

#include <objbase.h>  // IUnknown and the apartment kinds, left out by WIN32_LEAN_AND_MEAN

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

// ---- COM ----

// An owned reference to a COM interface: released when the owner goes, so that a call that fails
// halfway returns early without leaking what it had. Release is a call through the object's own
// table; no library is needed for it.
template <class Schnittstelle>
class ComZeiger {
public:
    ComZeiger() noexcept = default;
    ComZeiger(ComZeiger&& anderer) noexcept : zeiger_(std::exchange(anderer.zeiger_, nullptr)) {}
    ComZeiger& operator=(ComZeiger&& anderer) noexcept {
        if (this != &anderer) zuruecksetzen(std::exchange(anderer.zeiger_, nullptr));
        return *this;
    }
    ComZeiger(const ComZeiger&) = delete;
    ComZeiger& operator=(const ComZeiger&) = delete;
    ~ComZeiger() { zuruecksetzen(); }

    explicit operator bool() const noexcept { return zeiger_ != nullptr; }
    [[nodiscard]] Schnittstelle* get() const noexcept { return zeiger_; }
    Schnittstelle* operator->() const noexcept { return zeiger_; }

    // Where a call that hands out a reference puts it; what was held before is released first.
    [[nodiscard]] void** ablage() noexcept {
        zuruecksetzen();
        return reinterpret_cast<void**>(&zeiger_);
    }

    // The same object through another of its interfaces.
    template <class Andere>
    [[nodiscard]] HRESULT fragen(REFIID kennung, ComZeiger<Andere>& aus) const noexcept {
        return zeiger_->QueryInterface(kennung, aus.ablage());
    }

private:
    void zuruecksetzen(Schnittstelle* neu = nullptr) noexcept {
        if (zeiger_) zeiger_->Release();
        zeiger_ = neu;
    }
    Schnittstelle* zeiger_ = nullptr;
};

// A COM apartment of the calling thread for the life of the object. The system wants every
// successful CoInitializeEx undone on the same thread, so the object can be neither moved nor
// copied; it is made first in the function that uses COM, so that its interfaces go before it.
// The two functions are handed in: the library they come from is loaded only where COM is needed.
class ComRaum {
public:
    using Beginnen = HRESULT(WINAPI*)(LPVOID, DWORD);
    using Beenden = void(WINAPI*)();

    ComRaum(Beginnen beginnen, Beenden beenden) noexcept : beenden_(beenden) {
        ergebnis_ = beginnen(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    }
    ComRaum(const ComRaum&) = delete;
    ComRaum& operator=(const ComRaum&) = delete;
    ~ComRaum() {
        if (SUCCEEDED(ergebnis_)) beenden_();
    }

    // Whether COM can be used: also when the thread was in another apartment already, which then
    // stays as it was.
    [[nodiscard]] bool bereit() const noexcept {
        return SUCCEEDED(ergebnis_) || ergebnis_ == RPC_E_CHANGED_MODE;
    }
    [[nodiscard]] HRESULT ergebnis() const noexcept { return ergebnis_; }

private:
    Beenden beenden_;
    HRESULT ergebnis_ = E_FAIL;
};

}  // namespace quendrel::win
