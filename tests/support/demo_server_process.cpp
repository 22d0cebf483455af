/*
 * Starts the demo server as a child process, stops it and reads back the log of its requests. The
 * constructor waits for the first line the server prints, takes the port from it and so makes
 * url() usable. The log is read from disk on each call, so a test sees the requests written up to
 * that moment.
 */
#include "demo_server_process.hpp"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

namespace quendra::test {

using nlohmann::json;
using namespace std::chrono_literals;

namespace {

// A test that crashes must not leave its server behind: the server would keep the test
// runner's output open and the runner would wait for it.
void stopWithParent(gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }

}  // namespace

std::string textField(const json& entry, const char* key) {
    const auto found = entry.find(key);
    return found != entry.end() && found->is_string() ? found->get<std::string>() : "";
}

DemoServerProcess::DemoServerProcess(std::vector<std::string> extraArgs) {
    logPath_ = dir_.path() / "requests.jsonl";
    std::vector<std::string> args{QUENDRA_DEMO_SERVER, "--log", logPath_.string()};
    // A port given by the caller wins. Otherwise port 0 lets the system pick a free one, and
    // servers can run side by side.
    if (std::find(extraArgs.begin(), extraArgs.end(), "--port") == extraArgs.end()) {
        args.insert(args.end(), {"--port", "0"});
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change until the spawn is done.
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    int out = -1;
    GError* error = nullptr;
    // Without G_SPAWN_DO_NOT_REAP_CHILD GLib would collect the exit status itself and stop() could
    // not wait for it.
    const bool spawned =
        g_spawn_async_with_pipes(nullptr, argv.data(), nullptr, G_SPAWN_DO_NOT_REAP_CHILD,
                                 stopWithParent, nullptr, &pid_, nullptr, &out, nullptr, &error);
    if (!spawned) {
        ADD_FAILURE() << "cannot start the demo server: " << error->message;
        g_error_free(error);
        return;
    }
    firstLine_ = readLine(out, 10s);
    close(out);
    std::smatch match;
    static const std::regex portPattern(R"(http://127\.0\.0\.1:(\d+))");
    // Without a match port_ stays 0.
    if (std::regex_search(firstLine_, match, portPattern)) port_ = std::stoi(match[1]);
}

int DemoServerProcess::stop(int signal) {
    // Lets the destructor run after an explicit stop(). It also keeps pid 0 away from kill(),
    // which would signal the whole process group.
    if (pid_ <= 0) return exitStatus_;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    g_spawn_close_pid(pid_);
    pid_ = 0;
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return exitStatus_;
}

std::string DemoServerProcess::logText() const {
    std::ifstream stream(logPath_);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::vector<json> DemoServerProcess::logEntries() const {
    std::vector<json> entries;
    std::istringstream lines(logText());
    for (std::string line; std::getline(lines, line);) {
        // With exceptions off, a line that is not valid JSON becomes a discarded value, for which
        // textField() gives "".
        entries.push_back(json::parse(line, nullptr, false));
    }
    return entries;
}

std::optional<json> DemoServerProcess::logEntryFor(const std::string& path) const {
    for (const auto& entry : logEntries()) {
        if (textField(entry, "path") == path) return entry;
    }
    return std::nullopt;
}

std::string DemoServerProcess::readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits at most 100 ms at a time, so the deadline is checked even when the server prints
        // nothing.
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        char c = 0;
        // Reading byte by byte takes nothing past the newline; at end of file the text so far is
        // returned.
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace quendra::test
