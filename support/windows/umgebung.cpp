#include "umgebung.h"

#include <cwchar>
#include <set>
#include <vector>

#include "fehler.h"
#include "systemtext.h"
#include "text.h"

namespace quendrel::stuetze {

std::optional<std::string> umgebungsWert(std::string_view name) {
    const std::wstring breit = w(name);
    SetLastError(ERROR_SUCCESS);
    DWORD n = GetEnvironmentVariableW(breit.c_str(), nullptr, 0);
    if (n == 0) {
        if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return "";
    }
    std::wstring wert(n, L'\0');
    wert.resize(GetEnvironmentVariableW(breit.c_str(), wert.data(), n));
    return win::schmal(wert);
}

namespace {

std::vector<std::wstring> eigeneUmgebung() {
    std::vector<std::wstring> eintraege;
    wchar_t* block = GetEnvironmentStringsW();
    if (!block) scheitern("GetEnvironmentStringsW");
    for (const wchar_t* p = block; *p; p += std::wcslen(p) + 1) eintraege.emplace_back(p);
    FreeEnvironmentStringsW(block);
    return eintraege;
}

}  // namespace

std::wstring umgebungsBlock(const Umgebungsaenderungen& aenderungen) {
    std::set<std::string> geaendert;
    for (const auto& eintrag : aenderungen) geaendert.insert(text::klein(eintrag.first));
    std::wstring block;
    for (const std::wstring& eintrag : eigeneUmgebung()) {
        // "=C:=C:\..." entries keep the current folder per drive; their name starts after the '='.
        const std::string name = win::schmal(eintrag.substr(0, eintrag.find(L'=', 1)));
        if (geaendert.count(text::klein(name))) continue;
        block += eintrag;
        block += L'\0';
    }
    for (const auto& [name, wert] : aenderungen) {
        if (!wert) continue;
        block += w(name + "=" + *wert);
        block += L'\0';
    }
    block += L'\0';
    return block;
}

}  // namespace quendrel::stuetze
