#include <memory>

#include "app/app_delegate.hpp"

int main(int argc, char* argv[]) {
    // Shared, because windows hold the application controller weakly.
    auto delegate = std::make_shared<quendra::AppDelegate>();
    return delegate->run(argc, argv);
}
