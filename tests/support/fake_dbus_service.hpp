#pragma once

#include <gio/gio.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quendra::testing {

// A D-Bus peer for tests: owns `name` on the bus at `address` and answers method calls of
// the objects it is given, on a thread and main loop of its own, so the code under test
// may call it synchronously from the test's thread.
class FakeDbusService {
  public:
    // Returns the reply (a tuple) or sets `error`.
    using Handler = std::function<GVariant*(const std::string& path, const std::string& method,
                                            GVariant* parameters, GError** error)>;

    FakeDbusService(std::string address, std::string name, std::string introspectionXml,
                    std::vector<std::string> objectPaths, Handler handler);
    ~FakeDbusService();
    FakeDbusService(const FakeDbusService&) = delete;
    FakeDbusService& operator=(const FakeDbusService&) = delete;

  private:
    void run();

    std::string address_;
    std::string name_;
    std::string introspectionXml_;
    std::vector<std::string> objectPaths_;
    Handler handler_;
    GMainContext* context_;
    GMainLoop* loop_;
    bool ready_ = false;
    std::mutex mutex_;
    std::condition_variable readyChanged_;
    std::thread thread_;
};

}  // namespace quendra::testing
