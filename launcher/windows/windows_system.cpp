// The system layer on Win32.
#include "windows_system.h"

#include "win32.h"

namespace quendrel {

// Placeholder implementations, replaced by the real ones.
std::string WindowsSystem::eigenerPfad() { return {}; }
ElementInfo WindowsSystem::elementPruefen(const std::string&) { return {}; }
std::optional<std::string> WindowsSystem::umgebungsVariable(const std::string&) { return std::nullopt; }
std::string WindowsSystem::aktuellerOrdner() { return {}; }
Ergebnis<Bytes> WindowsSystem::endeLesen(const std::string&, std::uint64_t) { return Fehler{"todo"}; }
Ergebnis<Bytes> WindowsSystem::dateiLesen(const std::string&) { return Fehler{"todo"}; }
Ergebnis<void> WindowsSystem::dateiSchreiben(const std::string&, const Bytes&) { return Fehler{"todo"}; }
Ergebnis<void> WindowsSystem::dateiErsetzen(const std::string&, const std::string&) { return Fehler{"todo"}; }
void WindowsSystem::dateiLoeschen(const std::string&) {}
bool WindowsSystem::ordnerAnlegen(const std::string&) { return false; }
PfadArt WindowsSystem::pfadPruefen(const std::string&) { return {}; }
bool WindowsSystem::gleicheDatei(const std::string&, const std::string&) { return false; }
Ergebnis<Bytes> WindowsSystem::starten(const Start&) { return Fehler{"todo"}; }
void WindowsSystem::nachrichtZeigen(const std::string&, const std::string&, unsigned) {}

}  // namespace quendrel
