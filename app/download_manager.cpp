/*
 * Saves downloads into one folder and reports how they ended. Base64 data is decoded and written
 * here, while an engine download only asks for a destination and is followed through its
 * callbacks. Both get their path from chooseDestination, which also looks at activeDestinations_
 * so that running downloads do not share a name. The manager has to be owned by a shared_ptr:
 * without one weak_from_this is empty and the deferred reports are dropped.
 */
#include "app/download_manager.hpp"

#include <fcntl.h>
#include <glib.h>
#include <glibmm.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/base64_decoder.hpp"
#include "core/download_helper.hpp"
#include "core/download_notice.hpp"

namespace quendra {
namespace {

// Writes the bytes to a hidden file in the destination's folder and gives it the final
// name only once all of it is on disk; the final name is never overwritten. Empty on
// success, else the system's description of the failure.
std::optional<std::string> writeNewFile(const std::filesystem::path& destination,
                                        const std::string& bytes) {
    // The temporary file sits beside the destination because a hard link cannot cross file
    // systems.
    std::string temporary = (destination.parent_path() / ".quendra-download-XXXXXX").string();
    const int fd = mkstemp(temporary.data());
    if (fd < 0) return std::strerror(errno);
    int failure = 0;
    // A write may take only part of the data: if 4 of 10 bytes go out, the next round asks for the
    // other 6. An interrupted call (EINTR) leaves both counters alone and is simply tried again.
    for (std::size_t written = 0; written < bytes.size() && !failure;) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno != EINTR) failure = errno;
        if (count > 0) written += static_cast<std::size_t>(count);
    }
    if (!failure && fsync(fd) != 0) failure = errno;
    // The file is closed even after a failure, but an earlier error is kept, being the one that
    // explains what happened.
    if (close(fd) != 0 && !failure) failure = errno;
    // Unlike a rename, link fails when the destination exists, so a file that appeared in the
    // meantime survives. The unlink then drops the temporary name in every case; after success the
    // data remains under its final name.
    if (!failure && link(temporary.c_str(), destination.c_str()) != 0) failure = errno;
    unlink(temporary.c_str());
    if (failure) return std::strerror(failure);
    return std::nullopt;
}

}  // namespace

DownloadManager::DownloadManager(std::filesystem::path downloadsDirectory)
    : downloadsDirectory_(downloadsDirectory.empty() ? userDownloadsDirectory()
                                                     : std::move(downloadsDirectory)) {}

std::filesystem::path DownloadManager::userDownloadsDirectory() {
    if (const char* named = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); named && *named) {
        return named;
    }
    return std::filesystem::path(g_get_home_dir()) / "Downloads";
}

std::filesystem::path DownloadManager::chooseDestination(
    const std::optional<std::string>& suggestedName) const {
    // A failure here is not reported at once; for a blob it shows when writeNewFile cannot create
    // its file.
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
    if (const auto failure = writeNewFile(destination, *bytes)) {
        reportFailed(DownloadNotice::couldNotSave(destination, *failure));
    } else {
        reportFinished(destination);
    }
}

void DownloadManager::track(const std::shared_ptr<WebEngineDownload>& download) {
    // Serves as a map key and is not dereferenced. Capturing the shared pointer instead would make
    // the download keep itself alive through its own callbacks.
    const WebEngineDownload* identity = download.get();
    const std::weak_ptr<DownloadManager> weakSelf = weak_from_this();
    download->onDecideDestination = [weakSelf,
                                     identity](const std::optional<std::string>& suggestedName)
        -> std::optional<std::filesystem::path> {
        auto self = weakSelf.lock();
        if (!self) return std::nullopt;
        const auto destination = self->chooseDestination(suggestedName);
        // Reserves the path until the download finishes or fails, so a second download of the same
        // name sees it as taken.
        self->activeDestinations_[identity] = destination;
        return destination;
    };
    download->onFinished = [weakSelf, identity] {
        auto self = weakSelf.lock();
        if (!self) return;
        const auto entry = self->activeDestinations_.find(identity);
        if (entry == self->activeDestinations_.end()) return;
        const auto destination = entry->second;
        self->activeDestinations_.erase(entry);
        self->reportFinished(destination);
    };
    download->onFailed = [weakSelf, identity](const std::string& message) {
        auto self = weakSelf.lock();
        if (!self) return;
        // Erasing a missing key does nothing, so a download that fails before it has a destination
        // is still reported.
        self->activeDestinations_.erase(identity);
        self->reportFailed(message);
    };
}

void DownloadManager::reportFinished(const std::filesystem::path& file) {
    // The report waits for the main loop to be idle, so the receiver runs outside the engine's
    // callback. The file is copied into the closure, and the weak pointer drops the report if the
    // manager has gone.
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
