#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <libsoup/soup.h>

namespace quendra::demo {

// What the demo received, one JSON object a line, so tests can assert on the requests
// the client made. Secrets never reach the file: of an Authorization header only its
// scheme is kept.
class RequestLog {
public:
    // Appends to `path`; none when the file cannot be opened.
    static std::unique_ptr<RequestLog> open(const std::string& path);
    ~RequestLog();
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    void record(SoupServerMessage* message, std::string_view localHost);

    // "Bearer" for "Bearer <token>"; "present" when the value has no recognisable scheme
    // (it might be a bare secret); none without the header.
    static std::optional<std::string> authorizationSummary(const char* header);

private:
    explicit RequestLog(std::FILE* file) : file_(file) {}

    std::FILE* file_;
};

}  // namespace quendra::demo
