// File names suggested by pages and servers for the Downloads folder.
#include "core/base/download_helper.hpp"
#include "fuzz/fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    const std::string name =
        DownloadHelper::sanitizeFilename(fuzz::text(data, size), DownloadHelper::fallbackFilename);
    fuzz::require(!name.empty(), "a name is left");
    // The limit counts bytes, not characters, so a name in a multi-byte script reaches it with
    // fewer letters.
    fuzz::require(name.size() <= DownloadHelper::maxFilenameBytes, "the name fits a file system");
    fuzz::require(name.find('/') == std::string::npos, "the name stays in the folder");
    fuzz::require(name.find('\0') == std::string::npos, "the name holds no NUL");
    // front() is undefined on an empty string, so the emptiness check above has to stay ahead of
    // this one.
    fuzz::require(name.front() != '.', "the name is neither hidden nor . or ..");
    return 0;
}
