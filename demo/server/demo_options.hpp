#pragma once

#include <optional>
#include <string>

#include "demo_switches.hpp"
#include "update_feed.hpp"

namespace quendra::demo {

// The server's command line. Defaults come from the build: the demo port, the demo
// adviser password and the client's own version and build.
struct DemoOptions {
    int port = QUENDRA_DEMO_DEFAULT_PORT;
    std::string logPath;
    std::string siteRoot;
    std::string adviserPassword = QUENDRA_DEMO_ADVISER_PASSWORD;
    DemoSwitches switches;
    UpdateFeed::Release installed{QUENDRA_DEMO_INSTALLED_VERSION, QUENDRA_DEMO_INSTALLED_BUILD};
    std::string updateBundlePath;
    std::string signingKeyPath;

    // None, after saying why on stderr, when an option is unknown or its value unusable.
    static std::optional<DemoOptions> parse(int& argc, char**& argv);
};

}  // namespace quendra::demo
