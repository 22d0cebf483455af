/*
 * Sorts navigations, new-window requests and responses into decisions by scheme, host, path and
 * MIME type. Nothing is remembered between calls: the URL parts are lower-cased and run through an
 * ordered series of tests in which the first match wins, so moving a test changes the rules. For
 * new windows the interceptor path is tested only in decideNewWindowAction, so decideNewWindow
 * relies on that method having been asked first.
 */
#include "core/browser/navigation_policy.hpp"

#include <algorithm>
#include <span>
#include <string>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// Everything compared here (schemes, hosts, path prefixes, MIME types, suffixes) is ASCII,
// so ASCII folding is all the case-insensitivity the rules need, whatever the process locale.
std::string lowered(std::string_view text) {
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return result;
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& set, std::string_view item) {
    return std::find(set.begin(), set.end(), item) != set.end();
}

// Only the host is folded, so a configured suffix has to be lower case to match. With suffix
// "example.com" (11 characters), "App.Example.com" folds to 15 characters and index 15 - 11 - 1 =
// 3 holds the dot, so it matches. The size comparison runs first and keeps that subtraction from
// wrapping below zero.
bool matchesSuffix(std::optional<std::string_view> host,
                   std::span<const std::string_view> suffixes) {
    if (!host || host->empty()) return false;
    const std::string name = lowered(*host);
    return std::any_of(suffixes.begin(), suffixes.end(), [&](std::string_view suffix) {
        // The dot keeps "evilexample.com" from passing as "example.com".
        return name == suffix || (name.size() > suffix.size() && name.ends_with(suffix) &&
                                  name[name.size() - suffix.size() - 1] == '.');
    });
}

// Requests the web application's hybrid shell would hand to a native HTTP interceptor;
// there is none here, so they must not reach the network.
constexpr std::string_view interceptorPathPrefix = "/_capacitor_http_interceptor_";

constexpr double sizeThreshold = 200;
constexpr double defaultPopupWidth = 620;
constexpr double defaultPopupHeight = 760;
constexpr double internalWindowWidth = 1280;
constexpr double internalWindowHeight = 840;

// Each dimension is judged alone and the limit itself is excluded: a request for 800 by 200 opens
// at 800 by 760.
double popupDimension(std::optional<double> requested, double fallback) {
    return requested && *requested > sizeThreshold ? *requested : fallback;
}

bool isRequested(std::optional<double> dimension) {
    return dimension && *dimension > 0;
}

// Built once and kept for the life of the process, so the returned reference stays valid. The
// result of the parse is dereferenced directly, which relies on the constant text being parseable.
const Url& blankPage() {
    static const Url url = *Url::parse("about:blank");
    return url;
}

}  // namespace

bool NavigationPolicy::isInternalHost(std::optional<std::string_view> host) {
    return matchesSuffix(host, AppConfig::internalHostSuffixes());
}

bool NavigationPolicy::isOAuthPopupHost(std::optional<std::string_view> host) {
    return matchesSuffix(host, AppConfig::oauthPopupHostSuffixes());
}

NavigationDecision NavigationPolicy::decideMainFrameNavigation(const std::optional<Url>& url,
                                                               bool isTargetFrameMain,
                                                               bool isUserInitiatedLink,
                                                               bool shouldPerformDownload) {
    if (!url) return NavigationDecision::cancel();
    const std::string scheme = lowered(url->scheme());
    // Tested before the scheme and download rules, so it also holds for subframes and for requests
    // flagged as downloads.
    if (lowered(url->path()).starts_with(interceptorPathPrefix))
        return NavigationDecision::cancel();
    // Comes before the download test: a "mailto" link flagged as a download still goes to the mail
    // client.
    if (contains(externalSchemes, scheme)) return NavigationDecision::openInExternalBrowser(*url);
    if (shouldPerformDownload) return NavigationDecision::download();
    // A scheme in neither list, such as "ftp", ends here unless the navigation was flagged as a
    // download above.
    if (!contains(webViewSchemes, scheme)) return NavigationDecision::cancel();
    if (scheme != "http" && scheme != "https") return NavigationDecision::allowInCurrentWebView();
    // Subframes may load any http or https host; the host rules below would otherwise push
    // embedded foreign content out of the page.
    if (!isTargetFrameMain) return NavigationDecision::allowInCurrentWebView();
    if (isInternalHost(url->host())) {
        // The extension list applies to internal hosts only. A clicked link to a ".zip" on a
        // foreign host goes to the external browser instead.
        return contains(downloadExtensions, lowered(url->pathExtension()))
                   ? NavigationDecision::download()
                   : NavigationDecision::allowInCurrentWebView();
    }
    // Sign-in redirects stay in the window that started them.
    if (isOAuthPopupHost(url->host())) return NavigationDecision::allowInCurrentWebView();
    if (isUserInitiatedLink) return NavigationDecision::openInExternalBrowser(*url);
    // A script or server redirect to a foreign host: the page flow needs it here.
    return NavigationDecision::allowInCurrentWebView();
}

NavigationDecision NavigationPolicy::decideNewWindowAction(const std::optional<Url>& url) {
    // No address is not a refusal: decideNewWindow turns the same missing URL into a blank pop-up.
    if (!url) return NavigationDecision::allowInCurrentWebView();
    if (lowered(url->path()).starts_with(interceptorPathPrefix))
        return NavigationDecision::cancel();
    if (contains(externalSchemes, lowered(url->scheme()))) {
        return NavigationDecision::openInExternalBrowser(*url);
    }
    // Unsupported schemes pass here too; decideNewWindow cancels them when the window is actually
    // requested.
    return NavigationDecision::allowInCurrentWebView();
}

NavigationDecision NavigationPolicy::decideNewWindow(const std::optional<Url>& url,
                                                     std::optional<double> requestedWidth,
                                                     std::optional<double> requestedHeight,
                                                     bool preferTabs) {
    const double width = popupDimension(requestedWidth, defaultPopupWidth);
    const double height = popupDimension(requestedHeight, defaultPopupHeight);
    // A size of 1 to 200 still says "a script wants a window", even though it is not used.
    const bool hasRequestedSize = isRequested(requestedWidth) || isRequested(requestedHeight);

    // A script may open an empty window first and fill it afterwards, so a missing URL still gets
    // a window.
    if (!url) return NavigationDecision::openInPopupWindow(blankPage(), width, height);
    const std::string scheme = lowered(url->scheme());
    if (contains(externalSchemes, scheme)) return NavigationDecision::openInExternalBrowser(*url);
    // "data" is not among these, so it is cancelled below although a main-frame navigation to it
    // is allowed.
    if (scheme == "about" || scheme == "blob") {
        return NavigationDecision::openInPopupWindow(*url, width, height);
    }
    if (scheme != "http" && scheme != "https") return NavigationDecision::cancel();
    // Stands before the internal-host and tab rules, so a sized window stays a pop-up even for a
    // foreign host or when preferTabs is set.
    if (hasRequestedSize || isOAuthPopupHost(url->host())) {
        return NavigationDecision::openInPopupWindow(*url, width, height);
    }
    if (!isInternalHost(url->host())) return NavigationDecision::openInExternalBrowser(*url);
    // No usable size was requested if this point is reached, so the pop-up gets the fixed 1280 by
    // 840.
    return preferTabs ? NavigationDecision::openInNewAppTab(*url)
                      : NavigationDecision::openInPopupWindow(*url, internalWindowWidth,
                                                              internalWindowHeight);
}

bool NavigationPolicy::shouldDownloadResponse(std::optional<std::string_view> mimeType,
                                              std::optional<std::string_view> contentDisposition,
                                              bool canShowMIMEType) {
    if (contentDisposition &&
        lowered(*contentDisposition).find("attachment") != std::string::npos) {
        return true;
    }
    // Whatever the engine cannot display is saved, even when the MIME type is missing. A missing
    // type that it can display is shown.
    if (!canShowMIMEType) return true;
    // Compared whole: "text/csv; charset=utf-8" is shown, as the engine can display it.
    return mimeType && contains(downloadMimeTypes, lowered(*mimeType));
}

}  // namespace quendra
