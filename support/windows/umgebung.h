// The environment: one variable of this process, and the block a child is started with.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quendrel::stuetze {

// The variable's value; nothing when it is not defined, "" when it is defined and empty.
std::optional<std::string> umgebungsWert(std::string_view name);

// Name -> new value; nothing removes the variable.
using Umgebungsaenderungen = std::map<std::string, std::optional<std::string>>;

// This process's environment with the changes, as CreateProcessW takes it with
// CREATE_UNICODE_ENVIRONMENT. Names compare without regard to case, as Windows compares them; a
// changed variable takes the spelling of its change.
std::wstring umgebungsBlock(const Umgebungsaenderungen& aenderungen);

}  // namespace quendrel::stuetze
