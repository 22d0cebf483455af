#pragma once

#include <memory>

#include "app/browser/web_engine_view.hpp"

namespace quendra {

// Hands each page message to its target while the target exists. The engine may deliver a
// message after the window that registered the handler began closing; then it is dropped.
template <class Target>
class WeakScriptMessageHandler {
  public:
    explicit WeakScriptMessageHandler(std::weak_ptr<Target> target) : target_(std::move(target)) {}

    void operator()(const ScriptMessage& message) const {
        if (auto target = target_.lock()) target->userContentController(message);
    }

  private:
    std::weak_ptr<Target> target_;
};

}  // namespace quendra
