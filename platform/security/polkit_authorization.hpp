#pragma once

#include <gio/gio.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>

namespace quendra {

// Asks the polkit authority whether this process may perform an action, letting the
// desktop's authentication agent ask the user (password or fingerprint) when the action
// requires it.
class PolkitAuthorization {
  public:
    enum class Answer {
        authorized,
        // The user dismissed the agent's dialog, or the agent never answered in time.
        dismissed,
        // Refused after the user's attempt.
        notAuthorized,
        // No agent could ask, the action is not installed, or no authority runs: the
        // caller must check the user itself.
        unavailable,
    };
    struct Result {
        Answer answer;
        std::string message;  // the authority's error, if any
    };

    // A check the agent has not answered after `answerTime` ends as dismissed, so that the
    // app never waits on a prompt for good.
    PolkitAuthorization(std::string busAddress, std::chrono::milliseconds answerTime);
    ~PolkitAuthorization();
    PolkitAuthorization(const PolkitAuthorization&) = delete;
    PolkitAuthorization& operator=(const PolkitAuthorization&) = delete;

    // Runs on the calling thread's main context; `done` is called there once.
    // Values the action's message may name as $(key).
    using Details = std::map<std::string, std::string>;
    void check(const std::string& actionId, const Details& details, std::function<void(Result)> done);

  private:
    std::string busAddress_;
    std::chrono::milliseconds answerTime_;
    GCancellable* cancellable_;
};

}  // namespace quendra
