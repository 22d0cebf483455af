#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <glibmm.h>

#include "core/base/url.hpp"
#include "core/updates/appcast_release.hpp"
#include "core/updates/update_check_report.hpp"
#include "core/updates/software_updater.hpp"
#include "core/updates/software_updater_delegate.hpp"
#include "platform/updates/app_bundle.hpp"
#include "platform/updates/soup_http_client.hpp"

namespace quendra {

// Keeps the bundle the app runs from current: reads the appcast, downloads the newest
// newer release, checks its length and Ed25519 signature against the key built into the
// app, swaps the bundle folder and relaunches when the delegate allows. A download that
// fails a check is never written out, let alone run. A release installed in the background
// waits on disk until a check the user asks for restarts into it. Main thread only.
class BundleUpdater final : public SoftwareUpdater,
                            public std::enable_shared_from_this<BundleUpdater> {
  public:
    enum class Outcome {
        upToDate,
        // A release newer than the running one is in place (now or earlier); its relaunch
        // may wait for the delegate.
        installed,
        // The delegate refused the check.
        refused,
        // The appcast or the download was unusable; the installed bundle is untouched.
        failed,
        // A check was already under way.
        busy,
    };

    struct Settings {
        AppBundle bundle;
        Url appcastURL;
        // Base64 of the Ed25519 key that must have signed every bundle.
        std::string publicKey;
        std::chrono::milliseconds appcastTimeout = std::chrono::seconds(12);
        std::chrono::milliseconds downloadTimeout = std::chrono::minutes(10);
        std::chrono::milliseconds firstBackgroundCheckDelay = std::chrono::minutes(1);
        std::chrono::milliseconds backgroundCheckInterval = std::chrono::hours(24);
    };

    static constexpr std::size_t maxAppcastBytes = 1024 * 1024;
    static constexpr std::uint64_t maxBundleBytes = 1024ull * 1024 * 1024;

    static std::shared_ptr<BundleUpdater> create(Settings settings,
                                                 std::weak_ptr<SoftwareUpdaterDelegate> delegate);
    ~BundleUpdater() override;

    // Schedules the background checks.
    void start();
    void checkForUpdates() override;
    // What the schedule runs; the delegate may refuse it.
    void checkInBackground();

    std::function<void(Outcome)> onCheckFinished;
    // Each step of a check the user asked for.
    std::function<void(const UpdateCheckReport&)> onReport;
    // Replaces this process with the bundle's launcher; the app quits first.
    std::function<void(const std::filesystem::path& launcher)> onRelaunch;

  private:
    BundleUpdater(Settings settings, std::weak_ptr<SoftwareUpdaterDelegate> delegate);

    void check(SoftwareUpdaterDelegate::CheckKind kind);
    void readAppcast(std::optional<std::string> body);
    void download(const AppcastRelease& release);
    void install(const AppcastRelease& release, std::optional<std::string> body);
    // The bundle on disk holds a newer release than this process runs.
    bool hasNewerReleaseInstalled() const;
    void finishInstalled(const std::string& version);
    void relaunch();
    void finish(Outcome outcome);
    void fail(std::string reason);
    void report(UpdateCheckReport::Stage stage, std::string version = {},
                std::optional<double> received = std::nullopt, std::string reason = {});

    Settings settings_;
    std::weak_ptr<SoftwareUpdaterDelegate> delegate_;
    SoupHttpClient http_;
    bool checking_ = false;
    // Only a check the user asked for reports its steps and restarts the app.
    bool userAsked_ = false;
    sigc::connection schedule_;
};

}  // namespace quendra
