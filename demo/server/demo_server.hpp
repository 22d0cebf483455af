#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <libsoup/soup.h>
#include <nlohmann/json.hpp>

#include "demo_hosts.hpp"
#include "request_log.hpp"
#include "slow_response.hpp"
#include "static_files.hpp"

namespace quendra::demo {

struct DemoRequest {
    SoupServerMessage* message;
    DemoSite site;
    std::string_view path;  // percent-decoded
    const DemoHosts& hosts;
};

using DemoRouteHandler = std::function<void(const DemoRequest&)>;

// One dynamic answer: matched on the site the request came to, its method and its exact
// path (or, for a prefix route, every path that begins with it), before the static pages
// are looked at. A GET route also answers HEAD. The first matching route wins.
struct DemoRoute {
    DemoSite site;
    std::string method;
    std::string path;
    DemoRouteHandler handle;
    bool matchesPrefix = false;
};

void respond(SoupServerMessage* message, guint status, std::string_view contentType,
             std::string_view body);
void respondJson(SoupServerMessage* message, guint status, const nlohmann::json& body);
// The request's query parameters, decoded; a repeated name keeps its last value.
std::map<std::string, std::string> queryParameters(SoupServerMessage* message);
std::string requestBody(SoupServerMessage* message);

// The demo of the web application: the three loopback sites on one port, their routes and
// pages, and the record of every request received.
class DemoServer {
public:
    DemoServer(const std::filesystem::path& siteRoot, std::unique_ptr<RequestLog> log);
    ~DemoServer();
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    void addRoute(DemoRoute route);

    // Listens on every site's address. Port 0 lets the system pick a free port for the
    // first site; the others then share it. On failure `error` says why.
    bool listen(std::uint16_t port, std::string& error);
    const DemoHosts& hosts() const { return hosts_; }

    // A page of a site as it is served: origins expanded in HTML. None when the path
    // names no file of that site.
    std::optional<std::string> pageText(DemoSite site, std::string_view path) const;

    // Answers with a page of the web application's site, for a route whose path names no
    // file of its own.
    void respondWithPage(SoupServerMessage* message, std::string_view pagePath) const;

    // The body in `slices` equal parts, one every `interval`; nothing is sent before the
    // first, so a single slice makes an answer that only comes late.
    void sendSlowly(SoupServerMessage* message, std::string_view contentType, std::string body,
                    std::size_t slices, std::chrono::milliseconds interval,
                    guint status = SOUP_STATUS_OK);

private:
    static void onRequest(SoupServer* server, SoupServerMessage* message, const char* path,
                          GHashTable* query, gpointer self);
    static void onRequestRead(SoupServer* server, SoupServerMessage* message, gpointer self);

    void handle(SoupServerMessage* message, DemoSite site, std::string_view path);
    const DemoRoute* findRoute(DemoSite site, std::string_view method, std::string_view path) const;
    std::optional<std::filesystem::path> findFile(DemoSite site, std::string_view path) const;
    std::string fileText(const std::filesystem::path& file) const;

    SoupServer* server_;
    StaticFiles files_;
    std::unique_ptr<RequestLog> log_;
    DemoHosts hosts_{0};
    std::vector<DemoRoute> routes_;
    std::vector<std::unique_ptr<SlowResponse>> slowResponses_;
};

}  // namespace quendra::demo
