#include "app/app_delegate.hpp"

int main(int argc, char* argv[]) {
    quendra::AppDelegate delegate;
    return delegate.run(argc, argv);
}
