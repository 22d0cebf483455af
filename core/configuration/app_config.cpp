/*
 * Serves the values compiled in from build_config, along with the names and addresses derived from
 * them. The addresses sit in one shared object, parsed together on first use, and the address
 * getters return references into it. useDemoPort overwrites that object in place without a lock,
 * so references handed out earlier show the new addresses, and it must not run while another
 * thread reads them.
 */
#include "core/configuration/app_config.hpp"

#include <array>
#include <cstdlib>
#include <iostream>

#include "core/configuration/build_config.hpp"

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

// Each item must be a null-terminated string, since its view's length is measured up to the null.
template <std::size_t N>
constexpr std::array<std::string_view, N> views(const std::array<const char*, N>& items) {
    std::array<std::string_view, N> result{};
    for (std::size_t i = 0; i < N; ++i) result[i] = items[i];
    return result;
}

// An empty configured value counts as not set.
std::string orDefault(std::string_view configured, std::string_view fallback) {
    return std::string(configured.empty() ? fallback : configured);
}

std::string withSuffix(std::string_view suffix) {
    return std::string(build_config::appId) + std::string(suffix);
}

struct Origins {
    Url adviser;
    Url api;
    Url downloads;
    Url manifest;
    Url appcast;
};

// Manifest and appcast are derived from the downloads text by plain appending, so that text must
// not end in a slash, or their paths would begin with two.
Origins makeOrigins(std::string_view adviser, std::string_view api, std::string_view downloads) {
    const std::string downloadsText(downloads);
    return Origins{parseConfigured(adviser), parseConfigured(api), parseConfigured(downloads),
                   parseConfigured(downloadsText + "/mac/version.json"),
                   parseConfigured(downloadsText + "/mac/appcast.xml")};
}

// Fixed at build time, except for the demo's port (see useDemoPort).
Origins& origins() {
    // Built on the first call, so one unparsable address stops the program when any address is
    // first asked for.
    static Origins current = makeOrigins(build_config::adviserOrigin, build_config::apiOrigin,
                                         build_config::downloadsOrigin);
    return current;
}

std::string onPort(const Url& origin, int port) {
    return origin.scheme() + "://" + origin.host() + ":" + std::to_string(port);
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

const Url& AppConfig::adviserOrigin() { return origins().adviser; }

const Url& AppConfig::apiOrigin() { return origins().api; }

std::string_view AppConfig::apiHostDomain() { return build_config::apiHostDomain; }

std::span<const std::string_view> AppConfig::internalHostSuffixes() {
    // Static storage keeps the returned span valid after the call.
    static constexpr auto list = views(build_config::internalHostSuffixes);
    return list;
}

std::span<const std::string_view> AppConfig::oauthPopupHostSuffixes() {
    static constexpr auto list = views(build_config::oauthPopupHostSuffixes);
    return list;
}

const Url& AppConfig::updateManifestURL() { return origins().manifest; }

const Url& AppConfig::updateAppcastURL() { return origins().appcast; }

const Url& AppConfig::updateDownloadsPageURL() { return origins().downloads; }

bool AppConfig::isDemoProfile() {
    return build_config::profile == "demo";
}

bool AppConfig::useDemoPort(int port) {
    if (!isDemoProfile() || port < 1 || port > 65535) return false;
    Origins& current = origins();
    // The new set is complete before it replaces the old one it is read from; manifest and appcast
    // follow the moved downloads origin.
    current = makeOrigins(onPort(current.adviser, port), onPort(current.api, port),
                          onPort(current.downloads, port));
    return true;
}

}  // namespace quendra
