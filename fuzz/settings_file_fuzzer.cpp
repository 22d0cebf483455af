// The preferences file as anything could have left it: read by the real store and the
// settings that sit on it.
#include <unistd.h>

#include <fstream>

#include "core/configuration/app_settings.hpp"
#include "fuzz/fuzz_input.hpp"
#include "platform/configuration/json_file_store.hpp"

namespace {

// One folder per run; a damaged file is moved aside in it and cleared out after each input.
const std::filesystem::path& folder() {
    static const std::filesystem::path made = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quendra-fuzz-XXXXXX");
        if (!::mkdtemp(pattern.data())) std::abort();
        return std::filesystem::path(pattern);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quendra;
    const std::filesystem::path file = folder() / "settings.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        const auto store = JsonFileStore::shared(file);
        const AppSettings settings(*store);
        (void)settings.touchIDLockEnabled();
        (void)settings.autoLockPolicy();
        (void)settings.autoPromptQuickSignIn();
        (void)settings.hasDeclinedQuickSignInOffer();
        (void)settings.openLinksInTabs();
        (void)settings.showToolbar();
        (void)settings.lastKnownUserEmail();
        (void)settings.lastKnownUserName();
    }
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    return 0;
}
