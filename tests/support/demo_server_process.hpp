#pragma once

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quendra::testing {

// A log entry's text field, or "" when it is missing or not text.
std::string textField(const nlohmann::json& entry, const char* key);

// One line from a pipe, without its line feed; what arrived by the deadline otherwise.
std::string readLine(int fd, std::chrono::milliseconds timeout);

// A fresh folder under the system's temp folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    // Leaves the folder behind, as a failed test's evidence.
    void keep() { keep_ = true; }

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

// The server binary, started with --port 0 and a request log, stopped on destruction.
// The demo server binary, started on a free port with a request log of its own and
// stopped on destruction.
class DemoServerProcess {
  public:
    explicit DemoServerProcess(std::vector<std::string> extraArgs = {});
    ~DemoServerProcess();
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    int port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    std::string url(const char* host, const std::string& path) const {
        return "http://" + std::string(host) + ":" + std::to_string(port_) + path;
    }

    // The exit status after the signal, or -1 when the server did not exit normally.
    int stop(int signal);

    std::string logText() const;
    std::vector<nlohmann::json> logEntries() const;
    std::optional<nlohmann::json> logEntryFor(const std::string& path) const;

  private:
    TempDir dir_;
    std::filesystem::path logPath_;
    GPid pid_ = 0;
    int port_ = 0;
    int exitStatus_ = -1;
    std::string firstLine_;
};

}  // namespace quendra::testing
