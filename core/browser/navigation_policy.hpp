#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "core/base/url.hpp"
#include "core/browser/navigation_decision.hpp"

namespace quendra {

// Decides where every navigation of a web view goes, whether a response is saved instead of
// shown, and which hosts belong to the product. Pure, so the rules are testable without a
// browser engine; callable from any thread.
struct NavigationPolicy {
    NavigationPolicy() = delete;

    // Handed to the operating system: a mail client, the phone, a meeting app.
    static constexpr std::array<std::string_view, 6> externalSchemes{
        "mailto", "tel", "sms", "facetime", "zoommtg", "msteams"};
    static constexpr std::array<std::string_view, 5> webViewSchemes{"https", "http", "about",
                                                                    "blob", "data"};
    // Documents the web application links to that are only useful saved.
    static constexpr std::array<std::string_view, 11> downloadExtensions{
        "docx", "doc", "xlsx", "xls", "csv", "pptx", "ppt", "zip", "rar", "7z", "ics"};
    static constexpr std::array<std::string_view, 7> downloadMimeTypes{
        "application/octet-stream",
        "application/zip",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        "application/msword",
        "application/vnd.ms-excel",
        "text/csv"};

    // Hosts equal to a configured suffix, or ending in "." and the suffix. Missing or empty: false.
    static bool isInternalHost(std::optional<std::string_view> host);
    static bool isOAuthPopupHost(std::optional<std::string_view> host);

    // For a navigation that has a target frame. Never opens a tab or a pop-up.
    static NavigationDecision decideMainFrameNavigation(const std::optional<Url>& url,
                                                        bool isTargetFrameMain,
                                                        bool isUserInitiatedLink,
                                                        bool shouldPerformDownload);
    // Whether a request for a new window may go on to ask for one: other applications'
    // schemes are handed over and the interceptor path is dropped here, before any window
    // exists. Gives allowInCurrentWebView, openInExternalBrowser or cancel.
    static NavigationDecision decideNewWindowAction(const std::optional<Url>& url);
    // For a blank-target link or a script opening a window. preferTabs is the
    // openLinksInTabs setting.
    static NavigationDecision decideNewWindow(const std::optional<Url>& url,
                                              std::optional<double> requestedWidth,
                                              std::optional<double> requestedHeight,
                                              bool preferTabs);
    static bool shouldDownloadResponse(std::optional<std::string_view> mimeType,
                                       std::optional<std::string_view> contentDisposition,
                                       bool canShowMIMEType);
};

}  // namespace quendra
