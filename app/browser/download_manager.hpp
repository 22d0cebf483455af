#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/browser/web_engine_download.hpp"
#include "app/browser/web_engine_view.hpp"

namespace quendra {

// Saves a window's downloads in the Downloads folder under safe, unique names: the
// engine's downloads, and files a page builds in memory and hands over as Base64.
// Outcomes reach the window from the main loop, never from inside the engine's signal.
class DownloadManager : public std::enable_shared_from_this<DownloadManager> {
  public:
    // `downloadsDirectory`: where files land; the user's Downloads folder when empty.
    explicit DownloadManager(std::filesystem::path downloadsDirectory = {});

    // The user's Downloads folder as the desktop names it, else ~/Downloads.
    static std::filesystem::path userDownloadsDirectory();
    const std::filesystem::path& downloadsDirectory() const { return downloadsDirectory_; }

    // A file a page built; `filename` is the page's name for it, sanitised here.
    void saveBlobDownload(const std::string& filename, const std::string& base64);
    // Takes charge of an engine download from the moment it starts.
    void track(const std::shared_ptr<WebEngineDownload>& download);

    std::function<void(const std::filesystem::path& file)> onDownloadFinished;
    std::function<void(const std::string& message)> onDownloadFailed;

  private:
    std::filesystem::path chooseDestination(const std::optional<std::string>& suggestedName) const;
    void reportFinished(const std::filesystem::path& file);
    void reportFailed(const std::string& message);

    std::filesystem::path downloadsDirectory_;
    std::map<const WebEngineDownload*, std::filesystem::path> activeDestinations_;
};

}  // namespace quendra
