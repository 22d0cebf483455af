#include "core/widgets/download_notice.hpp"

namespace quendra {

DownloadNotice DownloadNotice::saved(const std::filesystem::path& file) {
    // A saved file stays on screen a little longer: it has buttons to reach.
    return DownloadNotice{"Saved " + file.filename().string(), IconTone::success, file, 7};
}

DownloadNotice DownloadNotice::failed(std::string message) {
    return DownloadNotice{std::move(message), IconTone::error, std::nullopt, 5};
}

DownloadNotice DownloadNotice::info(std::string text) {
    return DownloadNotice{std::move(text), IconTone::info, std::nullopt, 5};
}

std::string DownloadNotice::couldNotSave(const std::filesystem::path& destination,
                                         std::string_view reason) {
    return "Could not save " + destination.filename().string() + ": " + std::string(reason);
}

}  // namespace quendra
