/*
 * A blocking HTTP client for tests, built on a libsoup session. Both ways of fetching share one
 * path, which turns a libsoup answer into a plain Response; they differ only in whether a missing
 * answer also fails the test. Header names are lowered both when stored and when looked up, so
 * lookups ignore case.
 */
#include "http_client.hpp"

#include <gtest/gtest.h>

namespace quendra::test {

namespace {

// Lowers ASCII letters only, whatever the locale.
std::string lowerCase(const char* text) {
    gchar* lower = g_ascii_strdown(text, -1);
    std::string result = lower;
    g_free(lower);
    return result;
}

void collectHeaders(SoupMessageHeaders* headers, std::map<std::string, std::string>& out) {
    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, headers);
    const char* name = nullptr;
    // A header name that occurs more than once keeps its last value.
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value)) out[lowerCase(name)] = value;
}

}  // namespace

// Gives an empty string both for an absent header and for one with an empty value; look in
// `headers` to tell them apart.
std::string Response::header(const std::string& name) const {
    const auto found = headers.find(lowerCase(name.c_str()));
    return found == headers.end() ? "" : found->second;
}

HttpClient::HttpClient() {
    // A resolver without a default proxy connects directly, whatever proxy the environment sets.
    // The session holds its own reference, so this one is dropped.
    GProxyResolver* direct = g_simple_proxy_resolver_new(nullptr, nullptr);
    session_ = soup_session_new_with_options("proxy-resolver", direct, nullptr);
    g_object_unref(direct);
}

HttpClient::~HttpClient() {
    g_object_unref(session_);
}

void HttpClient::setTimeout(guint seconds) {
    g_object_set(session_, "timeout", seconds, nullptr);
}

Response HttpClient::fetch(const std::string& url, const char* method,
                           const std::map<std::string, std::string>& headers,
                           const std::string& body) {
    Response response = tryFetch(url, method, headers, body);
    if (!response.error.empty()) ADD_FAILURE() << url << ": " << response.error;
    return response;
}

Response HttpClient::tryFetch(const std::string& url, const char* method,
                              const std::map<std::string, std::string>& headers,
                              const std::string& body) {
    Response response;
    SoupMessage* message = soup_message_new(method, url.c_str());
    if (!message) {
        response.error = "invalid URL";
        return response;
    }
    soup_message_add_flags(message, SOUP_MESSAGE_NO_REDIRECT);
    for (const auto& [name, value] : headers) {
        soup_message_headers_replace(soup_message_get_request_headers(message), name.c_str(),
                                     value.c_str());
    }
    // An empty body sends none at all, and no content type either.
    if (!body.empty()) {
        GBytes* bytes = g_bytes_new(body.data(), body.size());
        soup_message_set_request_body_from_bytes(message, "text/plain", bytes);
        g_bytes_unref(bytes);
    }
    GError* error = nullptr;
    // Null means that no complete answer came. An HTTP error such as 404 is still an answer and is
    // reported in `status`.
    GBytes* received = soup_session_send_and_read(session_, message, nullptr, &error);
    if (received) {
        gsize size = 0;
        const auto* data = static_cast<const char*>(g_bytes_get_data(received, &size));
        // The data pointer of an empty GBytes may be null, which the string must not be given.
        response.body.assign(data ? data : "", size);
        g_bytes_unref(received);
        response.status = soup_message_get_status(message);
        collectHeaders(soup_message_get_response_headers(message), response.headers);
    } else {
        response.error = error->message;
        g_error_free(error);
    }
    g_object_unref(message);
    return response;
}

}  // namespace quendra::test
