#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "app/application/app_delegate.hpp"
#include "core/configuration/app_config.hpp"
#include "platform/base/debug_log.hpp"
#include "platform/base/software_rendering.hpp"

namespace {

// Tests and benchmarks run the bundled demo server on any free port; production builds
// refuse to move.
void applyDemoPort() {
    const char* text = std::getenv("QUENDRA_DEMO_PORT");
    if (!text) return;
    const std::string_view value(text);
    int port = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), port);
    const bool parsed = error == std::errc() && end == value.data() + value.size();
    if (!parsed || !quendra::AppConfig::useDemoPort(port)) {
        std::cerr << "QUENDRA_DEMO_PORT ignored: the demo build takes a port from 1 to 65535, "
                     "a production build none\n";
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    quendra::DebugLog::mark("main");
    applyDemoPort();
    if (quendra::SoftwareRendering::chooseWithoutRenderNode()) {
        quendra::DebugLog::note("rendering", "no GPU render node: software rendering, GL off");
    }
    // Windows reach the controller through weak references, so it must be shared.
    auto delegate = std::make_shared<quendra::AppDelegate>();
    quendra::DebugLog::mark("delegate-created");
    const int status = delegate->run(argc, argv);
    // An installed update starts once this instance has given up its name on the bus;
    // started earlier it would only hand its activation back to this one.
    if (const auto launcher = delegate->relaunchTarget()) {
        const std::string path = launcher->string();
        delegate.reset();
        execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
        return 1;
    }
    return status;
}
