/*
 * Turns the constants in build_config into the values the application asks for: names built from
 * the application id, version texts with defaults, host lists and parsed addresses. Each address
 * is parsed on the first call of its getter and kept for the rest of the run, so a malformed one
 * aborts the process at that first call.
 */
#include "core/app_config.hpp"

#include <array>
#include <cstdlib>
#include <iostream>

#include "core/build_config.hpp"

namespace quendra {
namespace {

// A configured address that does not parse is a broken build, not a runtime condition.
Url parseConfigured(std::string_view text) {
    auto url = Url::parse(text);
    if (!url) {
        std::cerr << "Invalid configured address: " << text << '\n';
        std::abort();
    }
    return *url;
}

// Runs at compile time for the lists below, so the length of each text is measured once, during
// the build.
template <std::size_t N>
constexpr std::array<std::string_view, N> views(const std::array<const char*, N>& items) {
    std::array<std::string_view, N> result{};
    for (std::size_t i = 0; i < N; ++i) result[i] = items[i];
    return result;
}

// An empty configured text counts as not set, so an empty version reads as "1.0.0".
std::string orDefault(std::string_view configured, std::string_view fallback) {
    return std::string(configured.empty() ? fallback : configured);
}

// Both parts become std::string first, as a string_view has no + to join it with.
std::string withSuffix(std::string_view suffix) {
    return std::string(build_config::appId) + std::string(suffix);
}

}  // namespace

std::string_view AppConfig::bundleIdentifier() { return build_config::appId; }
std::string AppConfig::keychainService() { return withSuffix(".login"); }
std::string AppConfig::networkMonitorQueueLabel() { return withSuffix(".network-monitor"); }
std::string AppConfig::micAudioQueueLabel() { return withSuffix(".mic-audio"); }
std::string AppConfig::systemAudioQueueLabel() { return withSuffix(".sc-audio"); }
std::string AppConfig::updaterErrorDomain() { return withSuffix(".updater"); }

std::string AppConfig::version() { return orDefault(build_config::version, "1.0.0"); }
std::string AppConfig::buildNumber() { return orDefault(build_config::buildNumber, "1"); }

std::string_view AppConfig::adviserHost() { return build_config::adviserHost; }

const Url& AppConfig::adviserOrigin() {
    // A function-local static is initialised once, even with several threads calling, which makes
    // the returned reference valid for later callers too.
    static const Url url = parseConfigured(build_config::adviserOrigin);
    return url;
}

const Url& AppConfig::apiOrigin() {
    static const Url url = parseConfigured(build_config::apiOrigin);
    return url;
}

std::string_view AppConfig::apiHostDomain() { return build_config::apiHostDomain; }

std::span<const std::string_view> AppConfig::internalHostSuffixes() {
    // Must be static: the returned span only points at this array and would dangle if the array
    // ended with the call.
    static constexpr auto list = views(build_config::internalHostSuffixes);
    return list;
}

std::span<const std::string_view> AppConfig::oauthPopupHostSuffixes() {
    static constexpr auto list = views(build_config::oauthPopupHostSuffixes);
    return list;
}

const Url& AppConfig::updateManifestURL() {
    // The path brings its own leading slash, so downloadsOrigin is expected without a trailing
    // one.
    static const Url url = parseConfigured(std::string(build_config::downloadsOrigin) + "/mac/version.json");
    return url;
}

const Url& AppConfig::updateAppcastURL() {
    static const Url url = parseConfigured(std::string(build_config::downloadsOrigin) + "/mac/appcast.xml");
    return url;
}

const Url& AppConfig::updateDownloadsPageURL() {
    static const Url url = parseConfigured(build_config::downloadsOrigin);
    return url;
}

}  // namespace quendra
