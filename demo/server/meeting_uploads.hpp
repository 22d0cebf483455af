#pragma once

#include <cstddef>
#include <deque>
#include <string_view>

#include <nlohmann/json.hpp>

namespace quendra::demo {

// Every meeting upload the demo received, whatever it answered, so tests can read what
// the client sent. Kept in memory only (the request log never holds a body); the oldest
// entries go once `capacity` is reached.
class MeetingUploads {
public:
    static constexpr std::size_t capacity = 200;

    // `body` is kept parsed when it is JSON, else as text under "unparsed".
    void record(std::string_view body, bool authorized, unsigned status);
    nlohmann::json list() const;
    void clear() { entries_.clear(); }

private:
    std::deque<nlohmann::json> entries_;
};

}  // namespace quendra::demo
