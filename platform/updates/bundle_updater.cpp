/*
 * Runs an update check as a chain of asynchronous steps: check() requests the appcast,
 * readAppcast() picks a release, download() fetches it, and install() verifies it and swaps the
 * bundle. Each step hands on to the next or ends through finish(), where checking_, the flag that
 * keeps two checks from overlapping, is cleared. Timers and HTTP callbacks hold only weak
 * pointers, so they do nothing once the updater is gone. userAsked_ is read at each report and at
 * the end, so it can change the course of a check already running.
 */
#include "platform/updates/bundle_updater.hpp"

#include <utility>

#include "core/updates/update_policy.hpp"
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
    // The switch has no default, so a compiler can warn about an enumerator without a name; only a
    // value outside the enum gets here.
    return "unknown";
}

}  // namespace

// Shared ownership is a precondition: weak_from_this() is empty on an object no shared_ptr owns,
// and every callback would then do nothing. The private constructor keeps callers on this route.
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
    // A second start() replaces the pending timer instead of adding another.
    schedule_.disconnect();
    schedule_ = Glib::signal_timeout().connect(
        [weak = weak_from_this()] {
            auto self = weak.lock();
            if (!self) return false;
            self->checkInBackground();
            // The first timer fires once. It stores the repeating timer in schedule_ before it
            // ends, so the destructor and a later start() disconnect whichever is current. The
            // default interval of 24 hours is 86,400,000 ms, which fits a 32-bit unsigned.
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
    const bool userAsked = kind == SoftwareUpdaterDelegate::CheckKind::userInitiated;
    if (checking_) {
        // The check under way answers the user instead, and restarts like theirs.
        if (userAsked) {
            // Set before report(), which drops everything while this is false. A background check
            // in the middle of its download shows its progress from the next piece on.
            userAsked_ = true;
            report(UpdateCheckReport::Stage::checking);
        }
        return finish(Outcome::busy);
    }
    if (auto delegate = delegate_.lock(); delegate && delegate->mayPerformUpdateCheck(kind)) {
        return finish(Outcome::refused);
    }
    // Only a check the user asked for restarts the app; a background one takes effect at
    // the next start, or at the next check the user asks for.
    userAsked_ = userAsked;
    // A release swapped in earlier needs only the restart: with 1.0 running and 1.1 on disk, this
    // ends as installed without a request, and anything newer than 1.1 is not looked for.
    if (userAsked_ && hasNewerReleaseInstalled()) {
        return finishInstalled(AppBundle::at(settings_.bundle.root())->version());
    }
    checking_ = true;
    report(UpdateCheckReport::Stage::checking);
    http_.get(settings_.appcastURL, settings_.appcastTimeout, maxAppcastBytes,
              [weak = weak_from_this()](std::optional<std::string> body) {
                  if (auto self = weak.lock()) self->readAppcast(std::move(body));
              });
}

void BundleUpdater::readAppcast(std::optional<std::string> body) {
    const auto releases = body ? AppcastReader::read(*body) : std::nullopt;
    if (!releases) return fail("The list of releases could not be read.");
    // The folder on disk, not this process, says what is installed: a release installed
    // earlier in this run is not fetched again.
    const auto installed = AppBundle::at(settings_.bundle.root());
    if (!installed) return fail("The installed app could not be read.");
    const auto newest =
        AppcastRelease::newestNewerThan(*releases, installed->version(), installed->build());
    if (newest) return download(*newest);
    // Nothing newer than the disk can still mean newer than the process: with 1.0 running, and 1.1
    // both on disk and at the top of the appcast, the outcome is installed, not up to date.
    if (hasNewerReleaseInstalled()) return finishInstalled(installed->version());
    report(UpdateCheckReport::Stage::upToDate, settings_.bundle.version());
    finish(Outcome::upToDate);
}

void BundleUpdater::download(const AppcastRelease& release) {
    const auto url = Url::parse(release.url);
    // The announced length is held to 1 GiB (1,073,741,824 bytes) before any request. It then
    // becomes the size limit of the transfer, so a longer answer is cut off.
    if (!url || release.length > maxBundleBytes) {
        return fail("The release offered cannot be downloaded.");
    }
    report(UpdateCheckReport::Stage::downloading, release.version, 0.0);
    http_.get(
        *url, settings_.downloadTimeout, static_cast<std::size_t>(release.length),
        [weak = weak_from_this(), release](std::optional<std::string> body) {
            if (auto self = weak.lock()) self->install(release, std::move(body));
        },
        [weak = weak_from_this(), release](std::size_t received) {
            auto self = weak.lock();
            if (!self || release.length == 0) return;
            self->report(UpdateCheckReport::Stage::downloading, release.version,
                         static_cast<double>(received) / static_cast<double>(release.length));
        });
}

void BundleUpdater::install(const AppcastRelease& release, std::optional<std::string> body) {
    // The order matters: length, then signature, and replaceWith() only after both pass. A body of
    // 999 bytes for an announced 1000 ends here.
    if (!body || body->size() != release.length) return fail("The download did not complete.");
    if (!UpdateSignature::verify(*body, release.ed25519Signature, settings_.publicKey)) {
        return fail("The download is not signed as a release of this app.");
    }
    report(UpdateCheckReport::Stage::installing, release.version);
    if (auto reason = settings_.bundle.replaceWith(*body, release)) return fail(*reason);
    finishInstalled(release.version);
}

bool BundleUpdater::hasNewerReleaseInstalled() const {
    const auto installed = AppBundle::at(settings_.bundle.root());
    return installed && UpdatePolicy::compare(installed->version(), installed->build(),
                                              settings_.bundle.version(),
                                              settings_.bundle.build()) > 0;
}

void BundleUpdater::finishInstalled(const std::string& version) {
    // Comes first so that checking_ is clear and onCheckFinished has run before onRelaunch can
    // replace the process.
    finish(Outcome::installed);
    if (!userAsked_) return;
    auto delegate = delegate_.lock();
    auto action = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->relaunch();
    };
    // A delegate that postpones has been given the action to run later. It goes straight to
    // relaunch(), so no restarting stage is reported then.
    if (delegate && delegate->shouldPostponeRelaunch(action)) {
        return report(UpdateCheckReport::Stage::restartAfterRecording, version);
    }
    report(UpdateCheckReport::Stage::restarting, version);
    relaunch();
}

void BundleUpdater::relaunch() {
    if (onRelaunch) onRelaunch(settings_.bundle.launcher());
}

void BundleUpdater::fail(std::string reason) {
    report(UpdateCheckReport::Stage::failed, {}, std::nullopt, std::move(reason));
    finish(Outcome::failed);
}

void BundleUpdater::report(UpdateCheckReport::Stage stage, std::string version,
                           std::optional<double> received, std::string reason) {
    if (!userAsked_ || !onReport) return;
    onReport({stage, std::move(version), received, std::move(reason)});
}

void BundleUpdater::finish(Outcome outcome) {
    // A busy outcome belongs to the call that was turned away; clearing the flag for it would let
    // a third call start a second check beside the first.
    if (outcome != Outcome::busy) checking_ = false;
    // The only sign outside the app that a refused download was dealt with.
    DebugLog::note("update-check", outcomeName(outcome));
    if (onCheckFinished) onCheckFinished(outcome);
}

}  // namespace quendra
