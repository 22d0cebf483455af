/*
 * Starts a program with fork and exec, hands out its standard output line by line from a pipe, and
 * ends it together with its process group. When nothing was started pid_ stays negative, which
 * running() and stop() check first. Once reaped_ is set the exit status has been collected, and
 * the pid is not waited for again.
 */
#include "tests/e2e/child_process.hpp"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace quendra::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                           const std::filesystem::path& stderrFile) {
    // Everything the child needs is prepared here: between fork and exec only
    // async-signal-safe calls are allowed.
    gchar* program = g_find_program_in_path(argv.at(0).c_str());
    if (!program) {
        ADD_FAILURE() << "not found on PATH: " << argv.at(0);
        return;
    }
    std::vector<std::string> arguments = argv;
    // execve does not search PATH, so the full path takes the place of the name; it was looked up
    // on the test's own PATH, not on the one in `environment`.
    arguments[0] = program;
    g_free(program);
    std::vector<char*> args;
    for (auto& argument : arguments) args.push_back(argument.data());
    args.push_back(nullptr);
    std::vector<std::string> entries;
    for (const auto& [name, value] : environment) entries.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& entry : entries) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipeEnds[2];
    const int errorFile = open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (errorFile < 0 || pipe2(pipeEnds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "cannot prepare the output of " << argv.at(0);
        if (errorFile >= 0) close(errorFile);
        return;
    }
    pid_ = fork();
    if (pid_ == 0) {
        // A group led by the child lets stop() reach its helpers too, by signalling the negative
        // pid.
        setpgid(0, 0);
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(errorFile, STDERR_FILENO);
        const int nothing = open("/dev/null", O_RDONLY);
        if (nothing >= 0) dup2(nothing, STDIN_FILENO);
        execve(args[0], args.data(), envp.data());
        // Reached only when execve fails; _exit skips the exit handlers and buffered output copied
        // from the parent. started() is still true then, and the failure shows as an early end.
        _exit(127);
    }
    // As long as the parent held this write end, read() could never report the end of the output.
    close(pipeEnds[1]);
    close(errorFile);
    stdout_ = pipeEnds[0];
    if (pid_ < 0) ADD_FAILURE() << "cannot start " << argv.at(0);
}

ChildProcess::~ChildProcess() {
    stop();
    if (stdout_ >= 0) close(stdout_);
}

bool ChildProcess::running() {
    if (pid_ <= 0 || reaped_) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) reaped_ = true;
    return !reaped_;
}

std::string ChildProcess::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto end = unread_.find('\n');
    while (end == std::string::npos && stdout_ >= 0 &&
           std::chrono::steady_clock::now() < deadline) {
        pollfd ready{stdout_, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) continue;
        char chunk[512];
        const ssize_t got = read(stdout_, chunk, sizeof chunk);
        if (got <= 0) break;
        unread_.append(chunk, static_cast<std::size_t>(got));
        end = unread_.find('\n');
    }
    // With "ab\ncd" buffered, end is 2: "ab" is returned, the newline dropped and "cd" kept.
    // Without a newline the whole buffer is handed out and cleared, so the rest of a late line
    // comes from the next call.
    std::string line = unread_.substr(0, end);
    unread_.erase(0, end == std::string::npos ? std::string::npos : end + 1);
    return line;
}

void ChildProcess::stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Helpers that outlived the leader, or a leader that ignored the request.
    kill(-pid_, SIGKILL);
    if (!reaped_) waitpid(pid_, nullptr, 0);
    reaped_ = true;
    pid_ = -1;
}

}  // namespace quendra::test
