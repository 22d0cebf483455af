/*
 * Answers questions about a policy from one table that holds its stored text, title and timeout.
 * Lookups by policy index the table directly, while lookups by text scan it.
 */
#include "core/configuration/auto_lock_policy.hpp"

#include <string>

#include "core/configuration/desktop_words.hpp"

namespace quendra::auto_lock_policy {
namespace {

struct Row {
    AutoLockPolicy policy;
    std::string_view raw;
    std::string title;
    std::optional<double> timeout;
};

// Row order must match the enum's declaration order, because rowOf uses the enum value as the
// index: after30Minutes is 2 and so reads the third row. A new policy needs its row at the same
// place.
const std::array<Row, 5>& rows() {
    // Being static, the table outlives the views into its titles and raw texts that the accessors
    // return.
    static const std::array<Row, 5> table{{
        {AutoLockPolicy::onReopenAndWake, "onReopenAndWake",
         "Only on reopen or " + std::string(DesktopWords::computer) + " wake (Recommended)",
         std::nullopt},
        {AutoLockPolicy::after15Minutes, "after15Minutes", "On wake, or after 15 minutes away",
         900},
        {AutoLockPolicy::after30Minutes, "after30Minutes", "On wake, or after 30 minutes away",
         1800},
        {AutoLockPolicy::after60Minutes, "after60Minutes", "On wake, or after 1 hour away", 3600},
        {AutoLockPolicy::manualOnly, "manualOnly",
         "Manual lock only (" + std::string(DesktopWords::lockShortcut.label) + ")", std::nullopt},
    }};
    return table;
}

const Row& rowOf(AutoLockPolicy policy) { return rows()[static_cast<std::size_t>(policy)]; }

}  // namespace

std::optional<AutoLockPolicy> fromRawValue(std::string_view raw) {
    for (const Row& row : rows()) {
        if (row.raw == raw) return row.policy;
    }
    return std::nullopt;
}

std::string_view rawValue(AutoLockPolicy policy) { return rowOf(policy).raw; }
std::string_view displayTitle(AutoLockPolicy policy) { return rowOf(policy).title; }
std::optional<double> awayTimeoutSeconds(AutoLockPolicy policy) { return rowOf(policy).timeout; }

}  // namespace quendra::auto_lock_policy
