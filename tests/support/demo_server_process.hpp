#pragma once

// The demo server binary as the tests meet it: started on a free port with a request log,
// stopped on destruction. Shared by the server's own test and the end-to-end tests; the
// including target defines QUENDRA_DEMO_SERVER, the path of the built binary.

#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quendra::test {

// A log entry's text field, or "" when it is missing or not text.
inline std::string textField(const nlohmann::json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : "";
}

// One line from a pipe, without its line feed; what arrived by the deadline otherwise.
inline std::string readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

class TempDir {
  public:
    TempDir() {
        gchar* made = g_dir_make_tmp("quendra-test-XXXXXX", nullptr);
        path_ = made;
        g_free(made);
    }
    ~TempDir() {
        if (keep_) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Leaves the folder behind, for a failed test's evidence.
    void keep() { keep_ = true; }

  private:
    std::filesystem::path path_;
    bool keep_ = false;
};

class DemoServerProcess {
  public:
    explicit DemoServerProcess(std::vector<std::string> extraArgs = {}) {
        logPath_ = dir_.path() / "requests.jsonl";
        std::vector<std::string> args{QUENDRA_DEMO_SERVER, "--log", logPath_.string()};
        if (std::find(extraArgs.begin(), extraArgs.end(), "--port") == extraArgs.end()) {
            args.insert(args.end(), {"--port", "0"});
        }
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);

        int out = -1;
        GError* error = nullptr;
        const bool spawned =
            g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                     nullptr, nullptr, &pid_, nullptr, &out, nullptr, &error);
        if (!spawned) {
            ADD_FAILURE() << "cannot start the demo server: " << error->message;
            g_error_free(error);
            return;
        }
        firstLine_ = readLine(out, std::chrono::seconds(10));
        close(out);
        std::smatch match;
        static const std::regex portPattern(R"(http://127\.0\.0\.1:(\d+))");
        if (std::regex_search(firstLine_, match, portPattern)) port_ = std::stoi(match[1]);
    }

    ~DemoServerProcess() { stop(SIGTERM); }
    DemoServerProcess(const DemoServerProcess&) = delete;
    DemoServerProcess& operator=(const DemoServerProcess&) = delete;

    int port() const { return port_; }
    const std::string& firstLine() const { return firstLine_; }
    std::string url(const char* host, const std::string& path) const {
        return "http://" + std::string(host) + ":" + std::to_string(port_) + path;
    }
    const std::filesystem::path& logPath() const { return logPath_; }
    void keepLog() { dir_.keep(); }

    // The exit status after the signal, or -1 when the server did not exit normally.
    int stop(int signal) {
        if (pid_ <= 0) return exitStatus_;
        kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        g_spawn_close_pid(pid_);
        pid_ = 0;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exitStatus_;
    }

    std::string logText() const {
        std::ifstream stream(logPath_);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::vector<nlohmann::json> logEntries() const {
        std::vector<nlohmann::json> entries;
        std::istringstream lines(logText());
        for (std::string line; std::getline(lines, line);) {
            entries.push_back(nlohmann::json::parse(line, nullptr, false));
        }
        return entries;
    }

    std::optional<nlohmann::json> logEntryFor(const std::string& path) const {
        for (const auto& entry : logEntries()) {
            if (textField(entry, "path") == path) return entry;
        }
        return std::nullopt;
    }

  private:
    TempDir dir_;
    std::filesystem::path logPath_;
    GPid pid_ = 0;
    int port_ = 0;
    int exitStatus_ = -1;
    std::string firstLine_;
};

}  // namespace quendra::test
