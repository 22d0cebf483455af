#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/child_process.hpp"

namespace quendra::test {

// A user of one's own for one test: a temporary HOME with its XDG folders, a Downloads
// folder the desktop knows as such, and a default browser and mail program that only
// write down what they were asked to open.
class TestHome {
  public:
    TestHome();

    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path downloads() const { return path() / "Downloads"; }
    // The environment of a program run as this user.
    ChildProcess::Environment environment() const;

    // Addresses handed to the default browser or another scheme handler, in order.
    std::vector<std::string> externalOpens() const;
    // Names of the files in Downloads, sorted.
    std::vector<std::string> downloadedFiles() const;

    // Leaves the folder behind, as a failed test's evidence.
    void keep() { keep_ = true; }

  private:
    void writeRecorder() const;

    std::filesystem::path path_;
    bool keep_ = false;
};

}  // namespace quendra::test
