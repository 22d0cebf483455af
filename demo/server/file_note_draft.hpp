#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace quendra::demo {

// What the web application drafts from an uploaded meeting for a client group: a summary,
// the commitments made and a follow-up email, built here from the upload itself so tests
// can tell which meeting an answer belongs to.
struct FileNoteDraft {
    FileNoteDraft() = delete;

    // `upload` is a checked upload payload; the answer is the "summary" object.
    static nlohmann::json summarise(const nlohmann::json& upload, const std::string& clientName);
};

}  // namespace quendra::demo
