#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/browser/page_message.hpp"

namespace quendra {

// API requests sent through the page and waiting for its answer. Each completion is
// called at most once: by the page's answer or by the failure to send, whichever is first.
class PendingApiRequests {
  public:
    using Completion = std::function<void(bool ok, int status, std::optional<nlohmann::json> body,
                                          std::optional<std::string> message)>;

    // Stores the completion under a new random id and answers the id.
    std::string add(Completion completion);
    // Calls and forgets the completion the answer names; an unknown or already answered
    // id is ignored (false).
    bool answer(const PageMessage::ApiResponse& response);
    bool fail(const std::string& requestId, const std::string& message);
    // The page that was asked is gone and will never answer: every waiting request fails
    // with (false, 0, none, `message`), so no caller waits for the life of the window.
    void failAll(const std::string& message);
    std::size_t size() const { return completions_.size(); }

  private:
    std::optional<Completion> take(const std::string& requestId);

    std::map<std::string, Completion, std::less<>> completions_;
};

}  // namespace quendra
