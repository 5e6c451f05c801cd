// Linux path text: only '/' separates, every byte but '/' and NUL may stand in a name.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace quendrel::linux_pfad {

inline bool istAbsolut(std::string_view p) { return !p.empty() && p.front() == '/'; }
// The non-empty parts joined by single slashes; slashes at the joints are not doubled.
std::string verbinden(std::initializer_list<std::string_view> teile);
// All but the last element ("/" for an element right below the root, "" for a bare name).
std::string ordner(std::string_view p);
// The last element; trailing slashes ignored.
std::string dateiname(std::string_view p);

}  // namespace quendrel::linux_pfad
