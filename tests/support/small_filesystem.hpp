#pragma once

// A tiny filesystem of the test's own mounted over a folder, full or read-only, as the
// Adviser's disk may be. Mounting needs root, or a mount namespace of the test's own
// (`unshare --map-root-user --mount`); where neither is given, `mounted()` is false and
// `whyNot()` says so, for the test to skip with.

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quendra::test {

class SmallFilesystem {
  public:
    enum class State { full, readOnly };
    // What fills a full one; it is there before the test writes anything.
    static constexpr const char* fillerName = "other-files";

    SmallFilesystem(std::filesystem::path folder, State state) : folder_(std::move(folder)) {
        std::filesystem::create_directories(folder_);
        const unsigned long flags = state == State::readOnly ? MS_RDONLY : 0;
        if (::mount("tmpfs", folder_.c_str(), "tmpfs", flags, "size=16k,mode=0755") != 0) {
            whyNot_ = std::string("cannot mount a small filesystem here (") + std::strerror(errno) +
                      "): run as root or in a mount namespace";
            return;
        }
        mounted_ = true;
        if (state == State::full) fill();
    }
    ~SmallFilesystem() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallFilesystem(const SmallFilesystem&) = delete;
    SmallFilesystem& operator=(const SmallFilesystem&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& whyNot() const { return whyNot_; }

  private:
    // Writes until the filesystem refuses another byte.
    void fill() const {
        std::ofstream filler(folder_ / fillerName, std::ios::binary);
        const std::vector<char> block(1024, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               filler.flush()) {
        }
    }

    std::filesystem::path folder_;
    bool mounted_ = false;
    std::string whyNot_;
};

}  // namespace quendra::test
