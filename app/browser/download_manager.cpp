/*
 * Picks a free file name for each download, and reports how it ended through onDownloadFinished
 * and onDownloadFailed. Data handed over by a page as base64 is decoded and written here, while an
 * engine download writes its own file and is followed through callbacks set by track(). Both ways
 * share chooseDestination, which also avoids the names held in activeDestinations_ by downloads
 * still running.
 */
#include "app/browser/download_manager.hpp"

#include <glib.h>
#include <glibmm.h>

#include "core/base/atomic_text_file_writer.hpp"
#include "core/base/base64_decoder.hpp"
#include "core/base/download_helper.hpp"
#include "core/widgets/download_notice.hpp"

namespace quendra {

DownloadManager::DownloadManager(std::filesystem::path downloadsDirectory)
    : downloadsDirectory_(downloadsDirectory.empty() ? userDownloadsDirectory()
                                                     : std::move(downloadsDirectory)) {}

std::filesystem::path DownloadManager::userDownloadsDirectory() {
    // GLib returns null when no such folder is configured; the home directory's "Downloads" is
    // used then.
    if (const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); named && *named) {
        return named;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

// Only picks a name and doesn't reserve it; track() does that by recording the result. While one
// download holds "report.pdf", a second with that name gets another, even if no file exists yet.
std::filesystem::path DownloadManager::chooseDestination(
    const std::optional<std::string>& suggestedName) const {
    std::error_code ignored;
    // A fresh account may have no Downloads folder yet.
    std::filesystem::create_directories(downloadsDirectory_, ignored);
    // A running download may not have created its file yet; its name is taken all the same.
    return DownloadHelper::uniqueDestinationURL(
        downloadsDirectory_, suggestedName, [this](const std::filesystem::path& candidate) {
            for (const auto& [download, destination] : activeDestinations_) {
                if (destination == candidate) return true;
            }
            return DownloadHelper::pathExists(candidate);
        });
}

void DownloadManager::saveBlobDownload(const std::string& filename, const std::string& base64) {
    const auto bytes = Base64Decoder::decode(base64);
    if (!bytes) {
        if (onDownloadFailed) onDownloadFailed(std::string(DownloadNotice::undecodableText));
        return;
    }
    const std::filesystem::path destination = chooseDestination(filename);
    // The writer returns a value only on failure, so an empty result means the file was saved.
    if (const auto failure = AtomicTextFileWriter::write(destination, *bytes)) {
        reportFailed(DownloadNotice::couldNotSave(destination, *failure));
    } else {
        reportFinished(destination);
    }
}

// Must be called on a manager owned by a shared_ptr; otherwise the weak pointer is empty and the
// callbacks do nothing.
void DownloadManager::track(const std::shared_ptr<WebEngineDownload>& download) {
    // Serves only as a map key and is never dereferenced. Capturing the shared pointer in the
    // download's own callbacks would make the download keep itself alive.
    const WebEngineDownload* identity = download.get();
    const std::weak_ptr<DownloadManager> weakSelf = weak_from_this();
    download->onDecideDestination = [weakSelf,
                                     identity](const std::optional<std::string>& suggestedName)
        -> std::optional<std::filesystem::path> {
        auto self = weakSelf.lock();
        if (!self) return std::nullopt;
        const auto destination = self->chooseDestination(suggestedName);
        self->activeDestinations_[identity] = destination;
        return destination;
    };
    download->onFinished = [weakSelf, identity] {
        auto self = weakSelf.lock();
        if (!self) return;
        const auto entry = self->activeDestinations_.find(identity);
        // A download that finishes without a recorded destination has no file to report.
        if (entry == self->activeDestinations_.end()) return;
        // Copied before the erase, which destroys the map entry it comes from.
        const auto destination = entry->second;
        self->activeDestinations_.erase(entry);
        self->reportFinished(destination);
    };
    download->onFailed = [weakSelf, identity](const std::string& message) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Frees the name for later downloads. If the failure came before a destination was chosen,
        // there is nothing to erase.
        self->activeDestinations_.erase(identity);
        self->reportFailed(message);
    };
}

void DownloadManager::reportFinished(const std::filesystem::path& file) {
    // Reported from the main loop, after the engine's callback has returned. The manager and its
    // handler are looked up only then, so either may be gone by that time.
    Glib::signal_idle().connect_once([weakSelf = weak_from_this(), file] {
        auto self = weakSelf.lock();
        if (self && self->onDownloadFinished) self->onDownloadFinished(file);
    });
}

void DownloadManager::reportFailed(const std::string& message) {
    Glib::signal_idle().connect_once([weakSelf = weak_from_this(), message] {
        auto self = weakSelf.lock();
        if (self && self->onDownloadFailed) self->onDownloadFailed(message);
    });
}

}  // namespace quendra
