#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quendra::test {

// A program started by an end-to-end test in a process group of its own, with exactly
// the environment given. Its standard output can be read line by line; its standard error
// goes to a file. Stopping it ends the whole group (a browser's helper processes too).
class ChildProcess {
  public:
    using Environment = std::map<std::string, std::string>;

    ChildProcess(const std::vector<std::string>& argv, const Environment& environment,
                 const std::filesystem::path& stderrFile);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // The next line of standard output, or what arrived before the deadline.
    std::string readLine(std::chrono::milliseconds timeout);
    // SIGTERM to the group, SIGKILL if it has not ended after a grace period.
    void stop();

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string unread_;  // output read past the last line handed out
    bool reaped_ = false;
};

}  // namespace quendra::test
