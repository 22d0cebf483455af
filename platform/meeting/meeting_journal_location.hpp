#pragma once

#include <filesystem>

namespace quendra {

// Where the application journals the open meeting: state that outlives a crash but is
// neither a preference nor a document, so it lives in $XDG_STATE_HOME/<app-id>/.
struct MeetingJournalLocation {
    MeetingJournalLocation() = delete;

    static std::filesystem::path standardPath();
};

}  // namespace quendra
