#include "core/configuration/auto_lock_policy.hpp"

namespace quendra::auto_lock_policy {
namespace {

struct Row {
    AutoLockPolicy policy;
    std::string_view raw;
    std::string_view title;
    std::optional<double> timeout;
};

constexpr std::array<Row, 5> rows{{
    {AutoLockPolicy::onReopenAndWake, "onReopenAndWake", "Only on reopen or Mac wake (Recommended)", std::nullopt},
    {AutoLockPolicy::after15Minutes, "after15Minutes", "On wake, or after 15 minutes away", 900},
    {AutoLockPolicy::after30Minutes, "after30Minutes", "On wake, or after 30 minutes away", 1800},
    {AutoLockPolicy::after60Minutes, "after60Minutes", "On wake, or after 1 hour away", 3600},
    {AutoLockPolicy::manualOnly, "manualOnly", "Manual lock only (⌘⌃L)", std::nullopt},
}};

const Row& rowOf(AutoLockPolicy policy) { return rows[static_cast<std::size_t>(policy)]; }

}  // namespace

std::optional<AutoLockPolicy> fromRawValue(std::string_view raw) {
    for (const Row& row : rows) {
        if (row.raw == raw) return row.policy;
    }
    return std::nullopt;
}

std::string_view rawValue(AutoLockPolicy policy) { return rowOf(policy).raw; }
std::string_view displayTitle(AutoLockPolicy policy) { return rowOf(policy).title; }
std::optional<double> awayTimeoutSeconds(AutoLockPolicy policy) { return rowOf(policy).timeout; }

}  // namespace quendra::auto_lock_policy
