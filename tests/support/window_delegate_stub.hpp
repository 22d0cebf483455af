#pragma once

// A browser window's delegate for tests that follow only some of its reports: windows it
// is asked to open are refused, and every other report is ignored unless overridden.

#include <memory>
#include <optional>

#include "app/browser/browser_window_controller.hpp"
#include "app/browser/browser_window_delegate.hpp"

namespace quendra::test {

class WindowDelegateStub : public BrowserWindowDelegate {
  public:
    void browserWindowDidClose(BrowserWindowController&) override {}
    std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController&, const std::optional<Url>&,
        std::shared_ptr<WebEngineView>) override {
        return nullptr;
    }
    std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController&, std::shared_ptr<WebEngineView>, PopupSize) override {
        return nullptr;
    }
};

}  // namespace quendra::test
