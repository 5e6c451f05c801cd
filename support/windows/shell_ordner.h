// The current user's shell folders pointed at folders of a test's own. Wine links the prefix's
// Desktop to the real home, so a link the launcher makes there would land on the machine's own
// desktop; the shell reads these values at each request, which is what lets a test move them.
#pragma once

#include <optional>
#include <string>

namespace quendrel::stuetze {

// One value of User Shell Folders ("Desktop", "Programs") for the life of the object; the value it
// had before, or its absence, comes back afterwards. The values live once per user, so cases that
// move them must not run side by side in one prefix.
class ShellOrdnerUmleitung {
public:
    ShellOrdnerUmleitung(std::string name, const std::string& ordner);
    ~ShellOrdnerUmleitung();
    ShellOrdnerUmleitung(const ShellOrdnerUmleitung&) = delete;
    ShellOrdnerUmleitung& operator=(const ShellOrdnerUmleitung&) = delete;

private:
    std::string name_;
    std::optional<std::wstring> alt_;  // the raw value, unexpanded
    unsigned long altTyp_ = 0;
};

}  // namespace quendrel::stuetze
