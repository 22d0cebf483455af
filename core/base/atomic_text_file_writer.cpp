#include "core/base/atomic_text_file_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "core/base/uuid.hpp"

namespace quendra {
namespace {

// A short name of its own: the final name may already use every byte a name can hold.
std::string temporarySibling(const std::filesystem::path& destination) {
    return (destination.parent_path() / (".quendra-" + Uuid::random().string() + ".part")).string();
}

// 0 or the errno of the failure.
int writeAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t count = ::write(fd, content.data(), content.size());
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return errno;
        content.remove_prefix(static_cast<std::size_t>(count));
    }
    return 0;
}

}  // namespace

std::optional<std::string> AtomicTextFileWriter::write(const std::filesystem::path& destination,
                                                       std::string_view content) {
    const std::string temporary = temporarySibling(destination);
    // O_EXCL: never write through a file or link already there. The mode follows the
    // user's umask, as for any file the user saves.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return std::generic_category().message(errno);
    int failure = writeAll(fd, content);
    if (failure == 0 && ::fsync(fd) != 0) failure = errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    // A hard link takes the name only while it is free, unlike a rename.
    if (failure == 0 && ::link(temporary.c_str(), destination.c_str()) != 0) failure = errno;
    ::unlink(temporary.c_str());
    if (failure != 0) return std::generic_category().message(failure);
    return std::nullopt;
}

}  // namespace quendra
