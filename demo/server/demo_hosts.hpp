#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendra::demo {

// The three kinds of host the desktop client meets, each played by a loopback address.
enum class DemoSite { app, identityProvider, foreign };

inline constexpr std::array<DemoSite, 3> allDemoSites{DemoSite::app, DemoSite::identityProvider,
                                                      DemoSite::foreign};

// Addresses, origins and page folders of the demo's sites. All three listen on one port,
// so a page can name the others by origin alone.
class DemoHosts {
public:
    explicit DemoHosts(std::uint16_t port) : port_(port) {}

    static std::string_view address(DemoSite site);
    static std::optional<DemoSite> siteForAddress(std::string_view address);
    // Folder under the site root that holds the site's pages.
    static std::string_view folder(DemoSite site);

    std::uint16_t port() const { return port_; }
    std::string origin(DemoSite site) const;
    // Pages name the other sites as {{appOrigin}}, {{idpOrigin}} and {{foreignOrigin}},
    // since the port is only known once the server listens.
    std::string expandOrigins(std::string_view text) const;

private:
    std::uint16_t port_;
};

}  // namespace quendra::demo
