#pragma once

#include <utility>
#include <variant>

#include "core/base/url.hpp"

namespace quendra {

// Where a navigation goes. The web view delegate carries it out; equality compares the
// case and its payload (sizes by exact value) so decisions can be matched in tables.
struct NavigationDecision {
    struct OpenInNewAppTab {
        Url url;
        friend bool operator==(const OpenInNewAppTab&, const OpenInNewAppTab&) = default;
    };
    // Width and height are the content size in points.
    struct OpenInPopupWindow {
        Url url;
        double width;
        double height;
        friend bool operator==(const OpenInPopupWindow&, const OpenInPopupWindow&) = default;
    };
    struct OpenInExternalBrowser {
        Url url;
        friend bool operator==(const OpenInExternalBrowser&,
                               const OpenInExternalBrowser&) = default;
    };
    struct AllowInCurrentWebView {
        friend bool operator==(AllowInCurrentWebView, AllowInCurrentWebView) = default;
    };
    struct Download {
        friend bool operator==(Download, Download) = default;
    };
    struct Cancel {
        friend bool operator==(Cancel, Cancel) = default;
    };

    using Case = std::variant<OpenInNewAppTab, OpenInPopupWindow, OpenInExternalBrowser,
                              AllowInCurrentWebView, Download, Cancel>;

    static NavigationDecision openInNewAppTab(Url url) { return {OpenInNewAppTab{std::move(url)}}; }
    static NavigationDecision openInPopupWindow(Url url, double width, double height) {
        return {OpenInPopupWindow{std::move(url), width, height}};
    }
    static NavigationDecision openInExternalBrowser(Url url) {
        return {OpenInExternalBrowser{std::move(url)}};
    }
    static NavigationDecision allowInCurrentWebView() { return {AllowInCurrentWebView{}}; }
    static NavigationDecision download() { return {Download{}}; }
    static NavigationDecision cancel() { return {Cancel{}}; }

    Case value;

    friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

}  // namespace quendra
