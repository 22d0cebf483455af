/*
 * Computes the journal's path from the per-user state folder and the bundle identifier, without
 * creating any folder.
 */
#include "platform/meeting/meeting_journal_location.hpp"

#include <glib.h>

#include <string>

#include "core/configuration/app_config.hpp"

namespace quendra {

std::filesystem::path MeetingJournalLocation::standardPath() {
    return std::filesystem::path(g_get_user_state_dir()) /
           std::string(AppConfig::bundleIdentifier()) / "meeting-journal.jsonl";
}

}  // namespace quendra
