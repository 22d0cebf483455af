#pragma once

#include <memory>
#include <string>

#include "tests/e2e/child_process.hpp"
#include "tests/e2e/test_home.hpp"

namespace quendra::test {

// A headless Wayland compositor of the test's own: weston with its headless back end and
// the pixman renderer, listening on a socket in the test user's runtime folder. Wayland gives
// a program neither the places nor the titles of other programs' windows, nor a way to type
// into them: tests on it find and drive the app through its accessible tree and its actions.
class WaylandSession {
  public:
    explicit WaylandSession(const TestHome& home);

    // WAYLAND_DISPLAY, and the toolkit told to use it rather than any X display.
    ChildProcess::Environment environment() const;

  private:
    std::string socket_;
    std::unique_ptr<ChildProcess> compositor_;
};

}  // namespace quendra::test
