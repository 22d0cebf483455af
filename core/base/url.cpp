#include "core/base/url.hpp"

#include <uriparser/Uri.h>

#include <algorithm>
#include <charconv>
#include <memory>

namespace quendra {
namespace {

std::string rangeText(const UriTextRangeA& range) {
    if (range.first == nullptr || range.afterLast == nullptr) return {};
    return std::string(range.first, range.afterLast);
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string percentDecoded(std::string text) {
    if (text.empty()) return text;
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

struct UriDeleter {
    void operator()(UriUriA* uri) const {
        uriFreeUriMembersA(uri);
        delete uri;
    }
};

}  // namespace

std::optional<Url> Url::parse(std::string_view text) {
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    std::unique_ptr<UriUriA, UriDeleter> uri(new UriUriA{});
    const char* errorPos = nullptr;
    if (uriParseSingleUriExA(uri.get(), text.data(), text.data() + text.size(), &errorPos) !=
        URI_SUCCESS) {
        return std::nullopt;
    }
    if (uri->scheme.first == nullptr) return std::nullopt;

    Url url;
    url.text_ = std::string(text);
    url.scheme_ = lowered(rangeText(uri->scheme));
    url.host_ = lowered(rangeText(uri->hostText));
    const std::string portText = rangeText(uri->portText);
    if (!portText.empty()) {
        int port = 0;
        auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc{} || end != portText.data() + portText.size() || port > 65535) {
            return std::nullopt;
        }
        url.port_ = port;
    }
    url.path_ = percentDecoded(joinedPath(*uri));
    url.query_ = rangeText(uri->query);
    return url;
}

std::string Url::pathExtension() const {
    const auto slash = path_.find_last_of('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path_) : std::string_view(path_).substr(slash + 1);
    const auto dot = name.find_last_of('.');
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
