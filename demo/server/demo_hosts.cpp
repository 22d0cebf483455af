/*
 * Describes the demo's sites in one table and looks them up both ways: a site gives its address or
 * folder, and the address a request arrived at gives the site. Origins also contain the port, so
 * pages must be expanded by an object built with the port in use.
 */
#include "demo_hosts.hpp"

#include <algorithm>

namespace quendra::demo {

namespace {

struct SiteInfo {
    DemoSite site;
    std::string_view address;
    std::string_view folder;
    std::string_view placeholder;
};

constexpr std::array<SiteInfo, 3> siteTable{{
    {DemoSite::app, "127.0.0.1", "app", "{{appOrigin}}"},
    {DemoSite::identityProvider, "127.0.0.2", "idp", "{{idpOrigin}}"},
    {DemoSite::foreign, "127.0.0.3", "foreign", "{{foreignOrigin}}"},
}};

const SiteInfo& infoFor(DemoSite site) {
    // Every DemoSite needs a row in siteTable, because the result is dereferenced without a check
    // for the end.
    return *std::ranges::find(siteTable, site, &SiteInfo::site);
}

}  // namespace

std::string_view DemoHosts::address(DemoSite site) {
    return infoFor(site).address;
}

std::optional<DemoSite> DemoHosts::siteForAddress(std::string_view address) {
    for (const auto& info : siteTable) {
        if (info.address == address) return info.site;
    }
    return std::nullopt;
}

std::string_view DemoHosts::folder(DemoSite site) {
    return infoFor(site).folder;
}

std::string DemoHosts::origin(DemoSite site) const {
    return "http://" + std::string(address(site)) + ":" + std::to_string(port_);
}

std::string DemoHosts::expandOrigins(std::string_view text) const {
    std::string result(text);
    for (const auto& info : siteTable) {
        const std::string replacement = origin(info.site);
        // The search resumes behind the inserted origin: with port 8080, the 13 characters of
        // {{appOrigin}} become 21, and the next search starts 21 after the match.
        for (auto at = result.find(info.placeholder); at != std::string::npos;
             at = result.find(info.placeholder, at + replacement.size())) {
            result.replace(at, info.placeholder.size(), replacement);
        }
    }
    return result;
}

}  // namespace quendra::demo
