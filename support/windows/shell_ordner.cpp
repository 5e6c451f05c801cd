#include "shell_ordner.h"

#include <utility>

#include "fehler.h"
#include "win32.h"

namespace quendrel::stuetze {

namespace {

constexpr const wchar_t* kSchluessel =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

void setzen(const std::string& name, DWORD typ, const std::wstring& wert) {
    const LSTATUS s =
        RegSetKeyValueW(HKEY_CURRENT_USER, kSchluessel, w(name).c_str(), typ, wert.c_str(),
                        static_cast<DWORD>((wert.size() + 1) * sizeof(wchar_t)));
    if (s != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(s));
        scheitern("User Shell Folders\\" + name);
    }
}

}  // namespace

ShellOrdnerUmleitung::ShellOrdnerUmleitung(std::string name, const std::string& ordner)
    : name_(std::move(name)) {
    DWORD typ = 0, bytes = 0;
    // RRF_NOEXPAND: the value as it stands, "%USERPROFILE%\Desktop", so that it comes back so.
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    if (RegGetValueW(HKEY_CURRENT_USER, kSchluessel, w(name_).c_str(), flags, &typ, nullptr,
                     &bytes) == ERROR_SUCCESS) {
        std::wstring wert(bytes / sizeof(wchar_t) + 1, L'\0');
        bytes = static_cast<DWORD>(wert.size() * sizeof(wchar_t));
        if (RegGetValueW(HKEY_CURRENT_USER, kSchluessel, w(name_).c_str(), flags, &typ, wert.data(),
                         &bytes) == ERROR_SUCCESS) {
            wert.resize(wcsnlen(wert.c_str(), wert.size()));
            alt_ = std::move(wert);
            altTyp_ = typ;
        }
    }
    setzen(name_, REG_EXPAND_SZ, w(ordner));
}

ShellOrdnerUmleitung::~ShellOrdnerUmleitung() {
    if (alt_) {
        RegSetKeyValueW(HKEY_CURRENT_USER, kSchluessel, w(name_).c_str(), altTyp_, alt_->c_str(),
                        static_cast<DWORD>((alt_->size() + 1) * sizeof(wchar_t)));
    } else {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kSchluessel, w(name_).c_str());
    }
}

}  // namespace quendrel::stuetze
