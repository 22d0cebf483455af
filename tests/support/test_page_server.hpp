/*
 * Runs a libsoup server on the loopback address for as long as the object lives. The constructor
 * adds the handlers, listens, and then reads back the port, from which url() builds addresses.
 * Requests are answered only while the main context is being iterated.
 */
#pragma once

// A web server in the test's own process, on the main context, for pages that a real
// web view loads: "/page" answers a small page, "/hang" never answers.

#include <libsoup/soup.h>

#include <string>

namespace quendra::test {

class TestPageServer {
  public:
    static constexpr const char* pageTitle = "Test Page";

    TestPageServer() : server_(soup_server_new(nullptr, nullptr)) {
        soup_server_add_handler(server_, "/page", &TestPageServer::answerPage, nullptr, nullptr);
        soup_server_add_handler(server_, "/hang", &TestPageServer::hang, nullptr, nullptr);
        // Port 0 lets the system pick a free one, so its number is known only after this call.
        soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, nullptr);
        GSList* uris = soup_server_get_uris(server_);
        port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }
    ~TestPageServer() {
        soup_server_disconnect(server_);
        g_object_unref(server_);
    }
    TestPageServer(const TestPageServer&) = delete;
    TestPageServer& operator=(const TestPageServer&) = delete;

    std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

  private:
    static void answerPage(SoupServer*, SoupServerMessage* message, const char*, GHashTable*,
                           gpointer) {
        // Static because SOUP_MEMORY_STATIC hands over the bytes without a copy; they must outlive
        // every response.
        static const std::string body =
            std::string("<!doctype html><html><head><title>") + pageTitle +
            "</title></head><body><p>alpha beta alpha gamma alpha</p></body></html>";
        soup_server_message_set_status(message, 200, nullptr);
        soup_server_message_set_response(message, "text/html", SOUP_MEMORY_STATIC, body.data(),
                                         body.size());
    }

    static void hang(SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer) {
        // A paused message sends nothing until it is unpaused, which never happens here, so the
        // client's load stays pending.
        soup_server_message_pause(message);
    }

    SoupServer* server_;
    int port_ = 0;
};

}  // namespace quendra::test
