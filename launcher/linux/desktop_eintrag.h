// Desktop entries (the freedesktop Desktop Entry Specification): the launcher's own entry written,
// a browser's entry read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel::desktop {

// One argument for an Exec key, as the file holds it: quoted where the specification asks for it,
// '%' doubled, and then escaped as a string value.
std::string execArgument(std::string_view argument);

// The value of `schluessel` in the [Desktop Entry] group, string escapes (\s \n \t \r \\) undone;
// nothing when the group or the key is missing.
std::optional<std::string> wertLesen(std::string_view eintrag, std::string_view schluessel);

// An Exec value (string escapes already undone) split into its words by the specification's
// quoting rules, field codes dropped and "%%" turned into "%"; Flatpak's "@@u" and "@@" markers
// dropped as well. Empty when the value is malformed (an open quote).
std::vector<std::string> execZerlegen(std::string_view exec);

// The files a desktop-file id may name below one applications folder, relative to it, in the
// order to try: the id itself, then with each '-' in turn read as a subfolder separator.
std::vector<std::string> idPfade(std::string_view id);

}  // namespace quendrel::desktop
