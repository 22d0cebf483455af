#pragma once

// The demo server as tests meet it: the real binary on a free port with a request log,
// and the temporary folder it and the test share.

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quendra::test {

inline constexpr const char* appHost = "127.0.0.1";
inline constexpr const char* idpHost = "127.0.0.2";
inline constexpr const char* foreignHost = "127.0.0.3";

// A log entry's text field, or "" when it is missing or not text.
std::string textField(const nlohmann::json& entry, const char* key);

// A fresh folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir() {
        gchar* made = g_dir_make_tmp("quendra-demo-XXXXXX", nullptr);
        path_ = made;
        g_free(made);
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The server binary, started with --port 0 and a request log, stopped on destruction.
class DemoServerProcess {
public:
    explicit DemoServerProcess(std::vector<std::string> extraArgs = {});
    ~DemoServerProcess() { stop(SIGTERM); }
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
    static std::string readLine(int fd, std::chrono::milliseconds timeout);

    TempDir dir_;
    std::filesystem::path logPath_;
    GPid pid_ = 0;
    int port_ = 0;
    int exitStatus_ = -1;
    std::string firstLine_;
};

}  // namespace quendra::test
