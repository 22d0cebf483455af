#include "platform/updates/bundle_updater.hpp"

#include <utility>

#include "platform/base/debug_log.hpp"
#include "platform/updates/appcast_reader.hpp"
#include "platform/updates/update_signature.hpp"

namespace quendra {

namespace {

std::string_view outcomeName(BundleUpdater::Outcome outcome) {
    switch (outcome) {
        case BundleUpdater::Outcome::upToDate:
            return "up-to-date";
        case BundleUpdater::Outcome::installed:
            return "installed";
        case BundleUpdater::Outcome::refused:
            return "refused";
        case BundleUpdater::Outcome::failed:
            return "failed";
        case BundleUpdater::Outcome::busy:
            return "busy";
    }
    return "unknown";
}

}  // namespace

std::shared_ptr<BundleUpdater> BundleUpdater::create(
    Settings settings, std::weak_ptr<SoftwareUpdaterDelegate> delegate) {
    return std::shared_ptr<BundleUpdater>(
        new BundleUpdater(std::move(settings), std::move(delegate)));
}

BundleUpdater::BundleUpdater(Settings settings, std::weak_ptr<SoftwareUpdaterDelegate> delegate)
    : settings_(std::move(settings)), delegate_(std::move(delegate)) {}

BundleUpdater::~BundleUpdater() {
    schedule_.disconnect();
}

void BundleUpdater::start() {
    schedule_.disconnect();
    schedule_ = Glib::signal_timeout().connect(
        [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return false;
            self->checkInBackground();
            self->schedule_ = Glib::signal_timeout().connect(
                [weak] {
                    if (auto self = weak.lock()) self->checkInBackground();
                    return true;
                },
                static_cast<unsigned>(self->settings_.backgroundCheckInterval.count()));
            return false;
        },
        static_cast<unsigned>(settings_.firstBackgroundCheckDelay.count()));
}

void BundleUpdater::checkForUpdates() {
    check(SoftwareUpdaterDelegate::CheckKind::userInitiated);
}

void BundleUpdater::checkInBackground() {
    check(SoftwareUpdaterDelegate::CheckKind::background);
}

void BundleUpdater::check(SoftwareUpdaterDelegate::CheckKind kind) {
    if (checking_) return finish(Outcome::busy);
    if (auto delegate = delegate_.lock(); delegate && delegate->mayPerformUpdateCheck(kind)) {
        return finish(Outcome::refused);
    }
    checking_ = true;
    // Only a check the user asked for restarts the app; a background one takes effect at
    // the next start.
    relaunchAfterInstall_ = kind == SoftwareUpdaterDelegate::CheckKind::userInitiated;
    http_.get(settings_.appcastURL, settings_.appcastTimeout, maxAppcastBytes,
              [weak = weak_from_this()](std::optional<std::string> body) {
                  if (auto self = weak.lock()) self->readAppcast(std::move(body));
              });
}

void BundleUpdater::readAppcast(std::optional<std::string> body) {
    const auto releases = body ? AppcastReader::read(*body) : std::nullopt;
    if (!releases) return finish(Outcome::failed);
    // The folder on disk, not this process, says what is installed: a release installed
    // earlier in this run is not fetched again.
    const auto installed = AppBundle::at(settings_.bundle.root());
    if (!installed) return finish(Outcome::failed);
    const auto newest =
        AppcastRelease::newestNewerThan(*releases, installed->version(), installed->build());
    if (!newest) return finish(Outcome::upToDate);
    const auto url = Url::parse(newest->url);
    if (!url || newest->length > maxBundleBytes) return finish(Outcome::failed);
    http_.get(*url, settings_.downloadTimeout, static_cast<std::size_t>(newest->length),
              [weak = weak_from_this(), release = *newest](std::optional<std::string> body) {
                  if (auto self = weak.lock()) self->install(release, std::move(body));
              });
}

void BundleUpdater::install(const AppcastRelease& release, std::optional<std::string> body) {
    if (!body || body->size() != release.length ||
        !UpdateSignature::verify(*body, release.ed25519Signature, settings_.publicKey)) {
        return finish(Outcome::failed);
    }
    if (settings_.bundle.replaceWith(*body, release)) return finish(Outcome::failed);
    finish(Outcome::installed);
    if (!relaunchAfterInstall_) return;
    auto delegate = delegate_.lock();
    auto action = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->relaunch();
    };
    if (delegate && delegate->shouldPostponeRelaunch(action)) return;
    relaunch();
}

void BundleUpdater::relaunch() {
    if (onRelaunch) onRelaunch(settings_.bundle.launcher());
}

void BundleUpdater::finish(Outcome outcome) {
    if (outcome != Outcome::busy) checking_ = false;
    // The only sign outside the app that a refused download was dealt with.
    DebugLog::note("update-check", outcomeName(outcome));
    if (onCheckFinished) onCheckFinished(outcome);
}

}  // namespace quendra
