#pragma once

#include <string>
#include <vector>

#include "core/meeting/desktop_lookup_option.hpp"

namespace quendra::localized_name_order {

// Sorts by name, ascending, in the order people of `localeName` expect ("Ängel" after "Zoe"
// in Swedish, beside "Angel" in English), ignoring letter case; options whose names compare
// equal keep their order. An empty `localeName` means the user's locale; the C and POSIX
// locales, which order by code, fall back to the language-neutral order.
void sortByName(std::vector<DesktopClientGroupOption>& options, const std::string& localeName = "");

}  // namespace quendra::localized_name_order
