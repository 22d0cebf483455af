#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quendra {

// An absolute URL, read as browsers write them: per RFC 3986 once the characters that
// browsers leave unescaped after the host are escaped. Scheme and host are kept
// lower-cased; the path is percent-decoded; the query is kept as given. Anything that is
// not an absolute URL with a valid authority does not parse.
class Url {
public:
    static std::optional<Url> parse(std::string_view text);

    const std::string& text() const { return text_; }
    const std::string& scheme() const { return scheme_; }
    const std::string& host() const { return host_; }
    std::optional<int> port() const { return port_; }
    const std::string& path() const { return path_; }
    const std::string& query() const { return query_; }
    // Extension of the last path component, without the dot; "" when there is none.
    std::string pathExtension() const;
    // "scheme://host[:port]", the form a page reports as location.origin.
    std::string origin() const;

    friend bool operator==(const Url& a, const Url& b) { return a.text_ == b.text_; }

private:
    Url() = default;

    std::string text_;
    std::string scheme_;
    std::string host_;
    std::optional<int> port_;
    std::string path_;
    std::string query_;
};

}  // namespace quendra
