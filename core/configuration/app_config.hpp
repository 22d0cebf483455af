#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/base/url.hpp"

namespace quendra {

// The fixed facts about the product, compiled in from the build's profile.
struct AppConfig {
    AppConfig() = delete;

    static constexpr std::string_view appName = "Quendra";
    static std::string_view bundleIdentifier();
    static std::string keychainService();
    // Labels of the serial work queues and the updater's error domain.
    static std::string networkMonitorQueueLabel();
    static std::string micAudioQueueLabel();
    static std::string systemAudioQueueLabel();
    static std::string updaterErrorDomain();

    static std::string version();
    static std::string buildNumber();

    static std::string_view adviserHost();
    static const Url& adviserOrigin();
    // Where the page bridge sends API requests until the page's own traffic names another
    // API origin.
    static const Url& apiOrigin();
    // The domain under which "api…" hosts (HTTPS, no port) count as API origins; empty when
    // only apiOrigin itself does (the demo serves its API on its own loopback origin).
    static std::string_view apiHostDomain();
    static std::span<const std::string_view> internalHostSuffixes();
    static std::span<const std::string_view> oauthPopupHostSuffixes();
    // Sent as the web application knows it, which may tell its clients apart by it; the
    // check of the app's texts lets it through for that reason.
    static constexpr std::string_view desktopUserAgent =
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like "
        "Gecko) Version/18.2 Safari/605.1.15";
    static const Url& updateManifestURL();
    static const Url& updateAppcastURL();
    static const Url& updateDownloadsPageURL();

    // Moves the bundled demo to another port of its loopback hosts, so that tests and
    // benchmarks can run the demo server on any free port. Only the demo profile accepts
    // it (production keeps its compiled-in hosts); false for a port outside 1-65535.
    // Call before the first window opens.
    static bool useDemoPort(int port);
    // The bundled demo on loopback, where tests may stand in for parts of the desktop.
    static bool isDemoProfile();

    // The reference palette, 0xRRGGBB.
    struct BrandColors {
        BrandColors() = delete;
        static constexpr std::uint32_t lightBackgroundHex = 0xFFFFFF;
        static constexpr std::uint32_t lightSurfaceHex = 0xF6F6F6;
        static constexpr std::uint32_t darkBackgroundHex = 0x181818;
        static constexpr std::uint32_t darkSurfaceHex = 0x1C1C1C;
        static constexpr std::uint32_t primaryHex = 0xA19E95;
        static constexpr std::uint32_t primaryStrongHex = 0x7A766C;
        static constexpr std::uint32_t adviserBlueHex = 0x4A8EC2;
        static constexpr std::uint32_t adviserBlueDarkHex = 0x3A79AB;
        static constexpr std::uint32_t neutralTextHex = 0x555555;
        static constexpr std::uint32_t successHex = 0x53BD88;
        static constexpr std::uint32_t errorHex = 0xCF5F47;
    };
};

}  // namespace quendra
