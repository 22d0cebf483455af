#pragma once

#include <libsoup/soup.h>

#include <map>
#include <string>

namespace quendra::test {

struct Response {
    guint status = 0;
    std::string body;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string error;                           // why no answer came, if none did

    std::string header(const std::string& name) const;
};

// A libsoup client that goes straight to loopback (no proxy) and follows no redirect.
class HttpClient {
public:
    HttpClient();
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // An answer that does not come is a test failure.
    Response fetch(const std::string& url, const char* method = "GET",
                   const std::map<std::string, std::string>& headers = {},
                   const std::string& body = "");
    // An answer that does not come is reported in `error` only.
    Response tryFetch(const std::string& url, const char* method = "GET",
                      const std::map<std::string, std::string>& headers = {},
                      const std::string& body = "");
    // Seconds of silence after which a request gives up; 0 waits for ever.
    void setTimeout(guint seconds);

private:
    SoupSession* session_;
};

}  // namespace quendra::test
