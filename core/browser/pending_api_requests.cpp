/*
 * Matches answers from the page to the callers waiting for them. add files a completion under a
 * random id; answer and fail both fetch it through take, so whichever comes second finds nothing
 * and returns false. The map has no lock, so calls must not overlap between threads.
 */
#include "core/browser/pending_api_requests.hpp"

#include <utility>

#include "core/base/uuid.hpp"

namespace quendra {

std::string PendingApiRequests::add(Completion completion) {
    std::string requestId = Uuid::random().string();
    completions_.emplace(requestId, std::move(completion));
    return requestId;
}

std::optional<PendingApiRequests::Completion> PendingApiRequests::take(
    const std::string& requestId) {
    const auto found = completions_.find(requestId);
    if (found == completions_.end()) return std::nullopt;
    Completion completion = std::move(found->second);
    // Erased before the caller runs the completion, which may therefore add or fail requests
    // itself.
    completions_.erase(found);
    return completion;
}

bool PendingApiRequests::answer(const PageMessage::ApiResponse& response) {
    auto completion = take(response.requestId);
    if (!completion) return false;
    (*completion)(response.ok, response.status, response.body, response.message);
    return true;
}

bool PendingApiRequests::fail(const std::string& requestId, const std::string& message) {
    auto completion = take(requestId);
    if (!completion) return false;
    (*completion)(false, 0, std::nullopt, message);
    return true;
}

void PendingApiRequests::failAll(const std::string& message) {
    // A completion may send a new request to the next page; that one waits for its answer.
    auto waiting = std::exchange(completions_, {});
    // These ids have already left completions_, so answering one of them during the loop returns
    // false.
    for (auto& [requestId, completion] : waiting) completion(false, 0, std::nullopt, message);
}

}  // namespace quendra
