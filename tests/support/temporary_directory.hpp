/*
 * Ties a folder on disk to the lifetime of one object. path() tells where to put files, and
 * fileNames() and read() look at what ended up there. Copying is deleted because two owners would
 * remove the same folder.
 */
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace quendra::testing {

// A fresh, empty folder under the system's temporary folder, removed with its content.
class TemporaryDirectory {
  public:
    explicit TemporaryDirectory(const std::string& prefix = "quendra-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // mkdtemp replaces the X characters in place, so path_ takes the name only after the call.
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TemporaryDirectory() {
        // With an error code, a failed removal is reported here and dropped; an exception leaving
        // a destructor would end the process.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

    // The names in the folder, hidden ones included, sorted.
    std::vector<std::string> fileNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

  private:
    std::filesystem::path path_;
};

}  // namespace quendra::testing
