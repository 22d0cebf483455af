/*
 * Serves the demo's three sites from one libsoup server that listens on one address per site. A
 * request that has been read goes to onRequestRead for the log, then to onRequest, which finds the
 * site from the local address of the connection, and on to handle, which tries the added routes
 * before the files on disk. HTML files get the sites' origins filled in on the way out. listen
 * must succeed before pages are served, since it settles the port in those origins. Slow answers
 * outlive the call that starts them, so the server object holds them.
 */
#include "demo_server.hpp"

#include <fstream>
#include <iterator>

namespace quendra::demo {

namespace {

constexpr std::string_view sharedPrefix = "/static/";
constexpr std::string_view notFoundPage =
    "<!doctype html><title>Not found</title><p>Nothing is served at this address.</p>\n";

std::optional<std::string> localAddress(SoupServerMessage* message) {
    auto* address = soup_server_message_get_local_address(message);
    if (!address || !G_IS_INET_SOCKET_ADDRESS(address)) return std::nullopt;
    // The text is the bare address without the port, the form siteForAddress compares with.
    gchar* text =
        g_inet_address_to_string(g_inet_socket_address_get_address(G_INET_SOCKET_ADDRESS(address)));
    std::string result = text;
    g_free(text);
    return result;
}

std::optional<std::uint16_t> listeningPort(SoupServer* server) {
    GSList* listeners = soup_server_get_listeners(server);
    std::optional<std::uint16_t> port;
    if (listeners) {
        GSocketAddress* address = g_socket_get_local_address(G_SOCKET(listeners->data), nullptr);
        if (address) {
            port = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(address));
            g_object_unref(address);
        }
    }
    // Only the list is freed; the sockets in it still belong to the server.
    g_slist_free(listeners);
    return port;
}

}  // namespace

void respond(SoupServerMessage* message, guint status, std::string_view contentType,
             std::string_view body) {
    soup_server_message_set_status(message, status, nullptr);
    // SOUP_MEMORY_COPY gives libsoup its own copy, so body may point at a local of the caller. The
    // content type goes through a std::string because a string_view need not end in a zero byte.
    soup_server_message_set_response(message, std::string(contentType).c_str(), SOUP_MEMORY_COPY,
                                     body.data(), body.size());
}

void respondJson(SoupServerMessage* message, guint status, const nlohmann::json& body) {
    // Text that is not valid UTF-8 gets replacement characters; with its default handler dump
    // would throw.
    respond(message, status, "application/json",
            body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::map<std::string, std::string> queryParameters(SoupServerMessage* message) {
    std::map<std::string, std::string> parameters;
    GUri* uri = soup_server_message_get_uri(message);
    const char* query = uri ? g_uri_get_query(uri) : nullptr;
    if (!query) return parameters;
    // Decodes the form style: "a=1&b=x+y" gives a as "1" and b as "x y". A query that cannot be
    // parsed counts as having no parameters, and of a repeated name the last value stays.
    GHashTable* table = g_uri_parse_params(query, -1, "&", G_URI_PARAMS_WWW_FORM, nullptr);
    if (!table) return parameters;
    GHashTableIter iter;
    gpointer name = nullptr;
    gpointer value = nullptr;
    g_hash_table_iter_init(&iter, table);
    while (g_hash_table_iter_next(&iter, &name, &value)) {
        parameters[static_cast<const char*>(name)] = static_cast<const char*>(value);
    }
    g_hash_table_unref(table);
    return parameters;
}

std::string requestBody(SoupServerMessage* message) {
    SoupMessageBody* body = soup_server_message_get_request_body(message);
    GBytes* bytes = soup_message_body_flatten(body);
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    // An empty body can come back as a null pointer, which std::string must not be given.
    std::string text(data ? data : "", size);
    g_bytes_unref(bytes);
    return text;
}

// The blank at the end of the header text makes libsoup append its own name and version.
DemoServer::DemoServer(const std::filesystem::path& siteRoot, std::unique_ptr<RequestLog> log)
    : server_(soup_server_new("server-header", "quendra-demo ", nullptr)),
      files_(siteRoot),
      log_(std::move(log)) {
    // The null path registers onRequest for all paths; routes are matched in findRoute, not by
    // libsoup.
    soup_server_add_handler(server_, nullptr, onRequest, this, nullptr);
    g_signal_connect(server_, "request-read", G_CALLBACK(onRequestRead), this);
}

DemoServer::~DemoServer() {
    // Slow responses were built on messages of this server, so they go while it still exists.
    slowResponses_.clear();
    soup_server_disconnect(server_);
    g_object_unref(server_);
}

void DemoServer::addRoute(DemoRoute route) {
    routes_.push_back(std::move(route));
}

bool DemoServer::listen(std::uint16_t port, std::string& error) {
    for (const DemoSite site : allDemoSites) {
        GSocketAddress* address = g_inet_socket_address_new_from_string(
            std::string(DemoHosts::address(site)).c_str(), port);
        GError* failure = nullptr;
        const bool listening =
            soup_server_listen(server_, address, static_cast<SoupServerListenOptions>(0), &failure);
        g_object_unref(address);
        if (!listening) {
            error = std::string(DemoHosts::address(site)) + ":" + std::to_string(port) + ": " +
                    failure->message;
            g_error_free(failure);
            return false;
        }
        // With port 0 the system picks a free port for the first address, say 40123. The other two
        // must then ask for 40123 as well, because the sites share one port; if it is taken there,
        // listen fails.
        if (port == 0) port = listeningPort(server_).value_or(0);
    }
    hosts_ = DemoHosts(port);
    return true;
}

void DemoServer::sendSlowly(SoupServerMessage* message, std::string_view contentType,
                            std::string body, std::size_t slices,
                            std::chrono::milliseconds interval, guint status) {
    // Finished responses are removed when the next one starts, so the list does not grow with each
    // slow answer.
    std::erase_if(slowResponses_, [](const auto& response) { return response->done(); });
    slowResponses_.push_back(std::make_unique<SlowResponse>(message, contentType, std::move(body),
                                                            slices, interval, status));
}

void DemoServer::onRequestRead(SoupServer*, SoupServerMessage* message, gpointer self) {
    auto* server = static_cast<DemoServer*>(self);
    if (server->log_) server->log_->record(message, localAddress(message).value_or(""));
}

void DemoServer::onRequest(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                           gpointer self) {
    // A connection without a usable address becomes "", which matches no site and is answered with
    // 421.
    const auto site = DemoHosts::siteForAddress(localAddress(message).value_or(""));
    if (!site) {
        respond(message, SOUP_STATUS_MISDIRECTED_REQUEST, "text/plain", "Unknown site\n");
        return;
    }
    static_cast<DemoServer*>(self)->handle(message, *site, path ? path : "");
}

void DemoServer::handle(SoupServerMessage* message, DemoSite site, std::string_view path) {
    const std::string_view method = soup_server_message_get_method(message);
    if (const DemoRoute* route = findRoute(site, method, path)) {
        route->handle(DemoRequest{message, site, path, hosts_});
        return;
    }
    const auto file = findFile(site, path);
    // An unknown path is 404 whatever the method; only a file that exists can lead to 405, whose
    // Allow header HTTP requires.
    if (!file) {
        respond(message, SOUP_STATUS_NOT_FOUND, "text/html; charset=utf-8", notFoundPage);
    } else if (method != SOUP_METHOD_GET && method != SOUP_METHOD_HEAD) {
        soup_message_headers_replace(soup_server_message_get_response_headers(message), "Allow",
                                     "GET, HEAD");
        respond(message, SOUP_STATUS_METHOD_NOT_ALLOWED, "text/plain", "Method not allowed\n");
    } else {
        respond(message, SOUP_STATUS_OK, StaticFiles::contentTypeFor(*file), fileText(*file));
    }
}

const DemoRoute* DemoServer::findRoute(DemoSite site, std::string_view method,
                                       std::string_view path) const {
    // The first match in the order of addRoute wins, so a narrow path must be added before a
    // prefix that covers it. HEAD also finds GET routes. Where only the method differs the search
    // goes on, and the request may still reach a file.
    for (const auto& route : routes_) {
        const bool methodMatches = route.method == method ||
                                   (route.method == SOUP_METHOD_GET && method == SOUP_METHOD_HEAD);
        const bool pathMatches =
            route.matchesPrefix ? path.starts_with(route.path) : route.path == path;
        if (route.site == site && pathMatches && methodMatches) return &route;
    }
    return nullptr;
}

std::optional<std::filesystem::path> DemoServer::findFile(DemoSite site,
                                                          std::string_view path) const {
    // Style sheet and shared script are the same on every site.
    if (path.starts_with(sharedPrefix)) return files_.resolve("", path);
    return files_.resolve(DemoHosts::folder(site), path);
}

std::string DemoServer::fileText(const std::filesystem::path& file) const {
    // The file is read anew on each call, so an edited page shows without a restart. One that
    // cannot be opened gives an empty text.
    std::ifstream stream(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    return file.extension() == ".html" ? hosts_.expandOrigins(text) : text;
}

std::optional<std::string> DemoServer::pageText(DemoSite site, std::string_view path) const {
    const auto file = findFile(site, path);
    if (!file) return std::nullopt;
    return fileText(*file);
}

void DemoServer::respondWithPage(SoupServerMessage* message, std::string_view pagePath) const {
    // The path is looked up on the app site, whichever site the request came to.
    if (const auto text = pageText(DemoSite::app, pagePath)) {
        respond(message, SOUP_STATUS_OK, "text/html; charset=utf-8", *text);
    } else {
        respond(message, SOUP_STATUS_NOT_FOUND, "text/html; charset=utf-8", notFoundPage);
    }
}

}  // namespace quendra::demo
