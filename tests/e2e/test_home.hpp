#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/child_process.hpp"
#include "tests/support/demo_server_process.hpp"

namespace quendra::testing {

// A user of one's own for one test: a temporary HOME with its XDG folders, a Downloads
// folder the desktop knows as such, and a default browser and mail program that only
// write down what they were asked to open.
class TestHome {
  public:
    TestHome();

    const std::filesystem::path& path() const { return dir_.path(); }
    std::filesystem::path downloads() const { return path() / "Downloads"; }
    // The environment of a program run as this user.
    ChildProcess::Environment environment() const;

    // Addresses handed to the default browser or another scheme handler, in order.
    std::vector<std::string> externalOpens() const;
    // Names of the files in Downloads, sorted.
    std::vector<std::string> downloadedFiles() const;

    void keep() { dir_.keep(); }

  private:
    void writeRecorder() const;

    TempDir dir_;
};

}  // namespace quendra::testing
