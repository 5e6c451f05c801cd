// Desktop entries, by the freedesktop.org Desktop Entry rules: the launcher's own entry written,
// a browser's entry read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quendrel::desktop {

// One argument for an Exec key, as the file holds it: quoted where the rules ask for it,
// '%' doubled, and then escaped as a string value.
std::string execArgument(std::string_view argument);

// An Exec value that starts the program at this absolute path with no argument, as the file
// holds it.
std::string execFuer(const std::string& programm);

// The value of `schluessel` in the [Desktop Entry] group, string escapes (\s \n \t \r \\) undone;
// nothing when the group or the key is missing, or when the key stands there twice. Other groups
// ([Desktop Action …]) do not count, wherever they stand; "Exec[de]" is a key of its own.
std::optional<std::string> wertLesen(std::string_view eintrag, std::string_view schluessel);

// An Exec value (string escapes already undone) split into its words by the Desktop Entry
// quoting rules, field codes dropped and "%%" turned into "%"; Flatpak's "@@u" and "@@" markers
// dropped as well. Empty when the value is malformed: an open quote, an unknown field code, or
// %F or %U inside a longer word. A browser's words, those after its address too, are the
// command that the launcher's own arguments follow.
std::vector<std::string> execZerlegen(std::string_view exec);

// The files a desktop-file id may name below one applications folder, relative to it, in the
// order to try: the id itself, then with '-' read as a subfolder separator, the first dash
// first. Empty for an id that could leave the folder (a '/' in it) or does not end in ".desktop".
std::vector<std::string> idPfade(std::string_view id);

}  // namespace quendrel::desktop
