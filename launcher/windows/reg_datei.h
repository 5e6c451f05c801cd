// What `reg export` writes, read as text: the file's UTF-16 made UTF-8, then its keys and their
// string values. No system calls.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel {

// One string value (REG_SZ) of an export: its key's full name as the file spells it
// ("HKEY_CURRENT_USER\..."), its name ("" for the default value) and its data.
struct RegWert {
    std::string schluessel;
    std::string name;
    std::string daten;
};

// The bytes of an export file as UTF-8: UTF-16LE after its byte-order mark. Nothing without the
// mark or with a byte left over; an unpaired surrogate becomes U+FFFD.
std::optional<std::string> ausUtf16Datei(std::string_view bytes);

// The string values of an export, in the file's order. Values of every other type are passed over,
// wrapped lines and all.
std::vector<RegWert> regDateiLesen(std::string_view text);

// The data of the named value in the named key, names compared without regard to case as the
// registry compares them; "" when there is none.
std::string regZeichenkette(const std::vector<RegWert>& werte, std::string_view schluessel,
                            std::string_view name);

}  // namespace quendrel
