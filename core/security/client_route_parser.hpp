#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// Reads the client group id of the page the Adviser is on from its path, so the meeting
// drawer can preselect that client.
struct ClientRouteParser {
    ClientRouteParser() = delete;

    // `path` is the page's location path (no query or fragment), taken as the page gives
    // it: nothing is percent-decoded. The id is the first piece after "/client/" that is a
    // whole UUID, in the letter case of the path; scenario-modelling and e-signing pages
    // never name a client this way.
    static std::optional<std::string> extractClientGroupId(std::string_view path);
};

}  // namespace quendra
