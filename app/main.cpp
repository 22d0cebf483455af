#include <unistd.h>

#include <memory>
#include <string>

#include "app/app_delegate.hpp"

int main(int argc, char* argv[]) {
    // Shared, because windows hold the application controller weakly.
    auto delegate = std::make_shared<quendra::AppDelegate>();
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
