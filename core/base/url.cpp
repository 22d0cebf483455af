/*
 * Reads an absolute URL with uriparser and keeps its parts as separate strings. The text is first
 * copied with stray characters escaped, and the strict parser sees only that copy. Scheme, host,
 * port and path come from the copy, while the full text and the query come from the original and
 * keep their spelling. The parsed ranges point into the copy, so it must live until the parts are
 * copied out.
 */
#include "core/base/url.hpp"

#include <uriparser/Uri.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>
#include <string_view>

namespace quendra {
namespace {

std::string rangeText(const UriTextRangeA& range) {
    // An absent part has null pointers and reads as "", the same as an empty one; parse looks at
    // the pointer itself where the difference matters.
    if (range.first == nullptr || range.afterLast == nullptr) return {};
    return std::string(range.first, range.afterLast);
}

std::string lowered(std::string text) {
    // The parameter is unsigned char because tolower is undefined for the negative values that
    // bytes above 0x7F can have as plain char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string percentDecoded(std::string text) {
    if (text.empty()) return text;
    // Decoding never lengthens the text ("%20" becomes one byte), so it can be done in place. "+"
    // is kept as "+".
    const char* end = uriUnescapeInPlaceExA(text.data(), URI_FALSE, URI_BR_DONT_TOUCH);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

std::string joinedPath(const UriUriA& uri) {
    std::string path;
    bool first = true;
    for (const UriPathSegmentA* segment = uri.pathHead; segment != nullptr;
         segment = segment->next) {
        if (!first || uri.absolutePath || uri.hostText.first != nullptr) path += '/';
        path += rangeText(segment->text);
        first = false;
    }
    return path;
}

// What RFC 3986 allows after the authority (unreserved, sub-delims, ":", "@", "/", "?",
// and "%" of an escape); "#" only as the one delimiter of the fragment.
bool allowedAfterAuthority(unsigned char c) {
    // "%" passes through so that existing escapes are not escaped twice; one without two hex
    // digits after it then fails the strict parse.
    return std::isalnum(c) || std::string_view("-._~!$&'()*+,;=:@/?%").find(static_cast<char>(c)) !=
                                  std::string_view::npos;
}

// Where the authority ends: the part after it is what browsers write more freely.
std::size_t afterAuthority(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return text.size();
    // Without "//" there is no authority, so escaping starts right after the colon: at offset 7 in
    // "mailto:x".
    if (text.substr(colon + 1, 2) != "//") return colon + 1;
    const auto end = text.find_first_of("/?#", colon + 3);
    return end == std::string_view::npos ? text.size() : end;
}

// Browsers leave "|", "[", "]", "{", "}", "^", "`" and others unescaped in paths, queries
// and fragments (and pages may write any byte there); each is escaped before the strict
// reading, so an address a browser reports reads as the browser means it. The authority
// is left alone: a malformed host still does not parse.
std::string escapedForStrictReading(std::string_view text) {
    static constexpr char hex[] = "0123456789ABCDEF";
    const std::size_t start = afterAuthority(text);
    std::string result(text.substr(0, start));
    bool inFragment = false;
    for (const char ch : text.substr(start)) {
        const auto c = static_cast<unsigned char>(ch);
        // Only the first "#" is kept: "/a#b#c" becomes "/a#b%23c".
        if (c == '#' && !inFragment) {
            inFragment = true;
            result += ch;
        } else if (allowedAfterAuthority(c)) {
            result += ch;
        } else {
            result += '%';
            // High half first: "|" is 0x7C and becomes "%7C".
            result += hex[c >> 4];
            result += hex[c & 0xF];
        }
    }
    return result;
}

// The query as given: from the first "?" after the authority to the fragment.
std::string givenQuery(std::string_view text) {
    const std::size_t start = afterAuthority(text);
    const auto fragment = text.find('#', start);
    // The search stops at the fragment, so the "?" in "/a#b?c" does not start a query.
    const auto question = text.substr(0, fragment).find('?', start);
    if (question == std::string_view::npos) return {};
    return std::string(text.substr(question + 1, fragment == std::string_view::npos
                                                     ? std::string_view::npos
                                                     : fragment - question - 1));
}

struct UriDeleter {
    void operator()(UriUriA* uri) const {
        // This frees only what the struct points to; the struct itself must go after it.
        uriFreeUriMembersA(uri);
        delete uri;
    }
};

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    // A NUL is refused here because escaping would otherwise turn one after the host into "%00".
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string strict = escapedForStrictReading(text);
    std::unique_ptr<UriUriA, UriDeleter> uri(new UriUriA{});
    const char* errorPos = nullptr;
    if (uriParseSingleUriExA(uri.get(), strict.data(), strict.data() + strict.size(),
                             &errorPos) != URI_SUCCESS) {
        return std::nullopt;
    }
    // Relative references such as "docs/a" parse without error but have no scheme.
    if (uri->scheme.first == nullptr) return std::nullopt;

    Url url;
    url.text_ = std::string(text);
    url.scheme_ = lowered(rangeText(uri->scheme));
    url.host_ = lowered(rangeText(uri->hostText));
    const std::string portText = rangeText(uri->portText);
    if (!portText.empty()) {
        int port = 0;
        auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        // The whole port must be one number up to 65535; an absent or empty port never gets here
        // and leaves port_ unset.
        if (error != std::errc{} || end != portText.data() + portText.size() || port > 65535) {
            return std::nullopt;
        }
        url.port_ = port;
    }
    // Decoded after joining, so "%2F" inside a segment ends up as an ordinary slash.
    url.path_ = percentDecoded(joinedPath(*uri));
    url.query_ = uri->query.first ? givenQuery(text) : std::string();
    return url;
}

std::string Url::pathExtension() const {
    const auto slash = path_.find_last_of('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path_) : std::string_view(path_).substr(slash + 1);
    const auto dot = name.find_last_of('.');
    // "a.tar.gz" gives "gz"; ".profile" and "name." have no extension.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return {};
    return std::string(name.substr(dot + 1));
}

std::string Url::origin() const {
    std::string result;
    result.append(scheme_).append("://").append(host_);
    if (port_) result.append(":").append(std::to_string(*port_));
    return result;
}

}  // namespace quendra
