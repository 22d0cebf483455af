#include "core/atomic_text_file_writer.hpp"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <system_error>

#include "core/uuid.hpp"

namespace quendra {
namespace {

std::string describeErrno(int error) {
    return std::generic_category().message(error);
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A short name of its own: a destination name may already use every byte a name can hold.
std::filesystem::path temporarySibling(const std::filesystem::path& destination) {
    return destination.parent_path() / (".quendra-" + Uuid::random().string() + ".part");
}

using File = std::unique_ptr<std::FILE, FileCloser>;

// Every byte written and flushed, then closed; the close reports late write errors.
std::optional<std::string> writeAndClose(File file, std::string_view content) {
    if (!content.empty() &&
        std::fwrite(content.data(), 1, content.size(), file.get()) != content.size())
        return describeErrno(errno);
    if (std::fflush(file.get()) != 0) return describeErrno(errno);
    if (std::fclose(file.release()) != 0) return describeErrno(errno);
    return std::nullopt;
}

}  // namespace

std::optional<std::string> AtomicTextFileWriter::write(const std::filesystem::path& destination,
                                                       std::string_view content) {
    const std::filesystem::path temporary = temporarySibling(destination);
    // "x": never write through a file or link that is already there under that name.
    File file(std::fopen(temporary.c_str(), "wbx"));
    if (!file) return describeErrno(errno);
    std::optional<std::string> failure = writeAndClose(std::move(file), content);
    if (!failure) {
        std::error_code error;
        std::filesystem::rename(temporary, destination, error);
        if (!error) return std::nullopt;
        failure = error.message();
    }
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    return failure;
}

}  // namespace quendra
