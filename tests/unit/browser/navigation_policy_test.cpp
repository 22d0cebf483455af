/*
 * Runs NavigationPolicy through tables of requests and compares each decision with the expected
 * one. The rules tested are for a navigation inside an existing frame, a request for a new window,
 * the short answer given before such a window exists, and whether a response is saved instead of
 * shown. Internal and sign-in hosts come from AppConfig, so the rows are built at run time. The
 * tables rely on the equality of NavigationDecision, which has a test of its own, and PrintTo
 * makes a failed row readable.
 */
#include "core/browser/navigation_policy.hpp"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <span>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/configuration/app_config.hpp"

namespace quendra {

// Readable failures for the decision tables.
void PrintTo(const NavigationDecision& decision, std::ostream* out) {
    // GoogleTest finds PrintTo by argument-dependent lookup, so it has to sit in the namespace of
    // NavigationDecision and not in the unnamed one below. std::visit calls the lambda with
    // whichever alternative the decision holds.
    std::visit(
        [out](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            // Each branch is compiled only for its own alternative, so value.url is not looked up
            // on those without a payload. The final else takes whatever is left, so a new
            // alternative would print as "cancel" until it gets a branch.
            if constexpr (std::is_same_v<T, NavigationDecision::OpenInNewAppTab>) {
                *out << "openInNewAppTab(" << value.url.text() << ")";
            } else if constexpr (std::is_same_v<T, NavigationDecision::OpenInPopupWindow>) {
                *out << "openInPopupWindow(" << value.url.text() << ", " << value.width << " x "
                     << value.height << ")";
            } else if constexpr (std::is_same_v<T, NavigationDecision::OpenInExternalBrowser>) {
                *out << "openInExternalBrowser(" << value.url.text() << ")";
            } else if constexpr (std::is_same_v<T, NavigationDecision::AllowInCurrentWebView>) {
                *out << "allowInCurrentWebView";
            } else if constexpr (std::is_same_v<T, NavigationDecision::Download>) {
                *out << "download";
            } else {
                *out << "cancel";
            }
        },
        decision.value);
}

namespace {

using Decision = NavigationDecision;

// Hosts taken from the build's configuration, so the cases hold in every profile.
const std::string internalHost(AppConfig::internalHostSuffixes()[0]);
const std::string oauthHost(AppConfig::oauthPopupHostSuffixes()[0]);
// Stands in for any site that is neither the product's nor a sign-in provider.
const std::string foreignHost = "127.0.0.3";

// A function that returns a value cannot use ASSERT_TRUE, so a bad text is recorded as a failure
// and the caller goes on with "about:invalid" instead of an empty optional.
Url url(const std::string& text) {
    auto parsed = Url::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(*Url::parse("about:invalid"));
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The tables below take for granted that each host is in one group at most. If a configured
// sign-in host also matched an internal suffix, rows for the two would contradict each other.
TEST(NavigationPolicyTest, TestHostsBelongToTheirLists) {
    ASSERT_FALSE(NavigationPolicy::isOAuthPopupHost(internalHost));
    ASSERT_FALSE(NavigationPolicy::isInternalHost(oauthHost));
    ASSERT_FALSE(NavigationPolicy::isInternalHost(foreignHost));
    ASSERT_FALSE(NavigationPolicy::isOAuthPopupHost(foreignHost));
}

TEST(NavigationPolicyTest, HostMatchesASuffixWholeOrAfterADot) {
    using Check = bool (*)(std::optional<std::string_view>);
    // Both predicates are held to the same cases, each with its own list, so every configured
    // suffix is tried.
    const std::vector<std::pair<Check, std::span<const std::string_view>>> lists{
        {&NavigationPolicy::isInternalHost, AppConfig::internalHostSuffixes()},
        {&NavigationPolicy::isOAuthPopupHost, AppConfig::oauthPopupHostSuffixes()}};
    for (const auto& [matches, suffixes] : lists) {
        for (std::string_view entry : suffixes) {
            const std::string suffix(entry);
            // For a suffix "example.com", "app.example.com" matches but "xexample.com" does not,
            // since the text before the suffix has to end in a dot. A suffix followed by more
            // text, or one short of its first letter, does not match either.
            const std::vector<std::pair<std::string, bool>> cases{
                {suffix, true},
                {upper(suffix), true},
                {"app." + suffix, true},
                {"a.b." + upper(suffix), true},
                {"x" + suffix, false},
                {"-" + suffix, false},
                {suffix + ".evil.test", false},
                {suffix.substr(1), false},
                {"." + suffix + "x", false},
            };
            for (const auto& [host, expected] : cases) {
                EXPECT_EQ(matches(host), expected) << host;
            }
        }
        EXPECT_FALSE(matches(std::nullopt));
        EXPECT_FALSE(matches(""));
        EXPECT_FALSE(matches("."));
    }
}

struct MainFrameCase {
    std::string url;
    // False for a sub-frame, where foreign pages and internal documents load in place.
    bool isTargetFrameMain;
    // Separates a click, which leaves the app for a foreign host, from a redirect, which stays in
    // the window even there.
    bool isUserInitiatedLink;
    bool shouldPerformDownload;
    Decision expected;
};

TEST(NavigationPolicyTest, MainFrameNavigation) {
    const std::string internal = "https://" + internalHost;
    const std::string foreign = "https://" + foreignHost;
    const std::string oauth = "https://" + oauthHost;
    const auto external = [](const std::string& text) {
        return Decision::openInExternalBrowser(url(text));
    };
    const Decision allow = Decision::allowInCurrentWebView();
    const Decision download = Decision::download();
    const Decision cancel = Decision::cancel();

    // On internal hosts the extension is compared without case and taken from the path alone, so
    // "invite.Ics?x=1" downloads while "/files/docx", which has no dot, loads. On foreign hosts
    // the click wins over the extension. The interceptor name is matched without case at the start
    // of the decoded path: with %5F for its first underscore it is still cancelled, but the same
    // name below "/api/" is allowed.
    const std::vector<MainFrameCase> cases{
        // Outside schemes go to the system, in any letter case, even when asked to download.
        {"MAILTO:adviser@example.com", true, true, false, external("MAILTO:adviser@example.com")},
        {"tel:+441234567", true, false, true, external("tel:+441234567")},
        {"sms:+441234567", false, false, false, external("sms:+441234567")},
        {"facetime:adviser@example.com", true, true, false,
         external("facetime:adviser@example.com")},
        {"zoommtg://zoom.us/join?confno=1", true, true, false,
         external("zoommtg://zoom.us/join?confno=1")},
        {"msteams:/l/meetup-join/1", true, true, false, external("msteams:/l/meetup-join/1")},
        // The engine's own download decision comes after the outside schemes.
        {foreign + "/file.pdf", true, true, true, download},
        {"file:///tmp/x", true, true, true, download},
        // Schemes a web view must not load here.
        {"file:///etc/passwd", true, true, false, cancel},
        {"ftp://" + internalHost + "/a", true, true, false, cancel},
        {"javascript:alert(1)", true, true, false, cancel},
        {"quendra-custom:open", true, false, false, cancel},
        // Local documents load in place.
        {"about:blank", true, true, false, allow},
        {"data:text/html,%3Cp%3Ehi%3C%2Fp%3E", true, false, false, allow},
        {"blob:" + internal + "/8c4f-11", true, false, false, allow},
        // Internal hosts: documents download, pages load.
        {internal + "/files/Report.DOCX", true, true, false, download},
        {internal + "/files/archive.7z", true, false, false, download},
        {internal + "/files/invite.Ics?x=1", true, false, false, download},
        {"http://app." + internalHost + "/export.csv", true, true, false, download},
        {internal + "/files/statement.pdf", true, true, false, allow},
        {internal + "/files/docx", true, true, false, allow},
        {internal + "/client/42", true, true, false, allow},
        // Sign-in providers stay in the window, clicked or redirected.
        {oauth + "/authorize", true, true, false, allow},
        {oauth + "/authorize", true, false, false, allow},
        // Foreign hosts: a click leaves the app; a redirect or a sub-frame stays.
        {foreign + "/article", true, true, false, external(foreign + "/article")},
        {foreign + "/report.docx", true, true, false, external(foreign + "/report.docx")},
        {"http://x" + internalHost + "/", true, true, false,
         external("http://x" + internalHost + "/")},
        {foreign + "/sso/callback", true, false, false, allow},
        {foreign + "/embed", false, true, false, allow},
        {internal + "/files/Report.docx", false, true, false, allow},
        // Requests meant for the hybrid shell's interceptor never load, whatever the host.
        {internal + "/_capacitor_http_interceptor_/api", true, false, false, cancel},
        {foreign + "/_Capacitor_HTTP_Interceptor_?u=1", false, true, true, cancel},
        {"mailto:/_capacitor_http_interceptor_x", true, true, false, cancel},
        {internal + "/%5Fcapacitor_http_interceptor_/x", true, false, false, cancel},
        {internal + "/api/_capacitor_http_interceptor_", true, false, false, allow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            NavigationPolicy::decideMainFrameNavigation(
                url(c.url), c.isTargetFrameMain, c.isUserInitiatedLink, c.shouldPerformDownload),
            c.expected)
            << c.url << " main=" << c.isTargetFrameMain << " link=" << c.isUserInitiatedLink
            << " download=" << c.shouldPerformDownload;
    }
}

TEST(NavigationPolicyTest, MainFrameNavigationWithoutUrlIsCancelled) {
    // Each round gives all three flags the same value; even the download flag cannot turn a
    // missing address into a download.
    for (bool flag : {false, true}) {
        EXPECT_EQ(NavigationPolicy::decideMainFrameNavigation(std::nullopt, flag, flag, flag),
                  Decision::cancel());
    }
}

struct NewWindowCase {
    std::optional<std::string> url;
    // The size the page asked for; nullopt when it gave none. Each dimension may be missing on its
    // own.
    std::optional<double> width;
    std::optional<double> height;
    // Among the rows it changes the outcome just for internal pages opened without a size.
    bool preferTabs;
    Decision expected;
};

// Differs from the main-frame table in two ways: a missing address opens about:blank in a pop-up
// instead of being cancelled, and a data: page is refused although it may load in place there.
TEST(NavigationPolicyTest, NewWindow) {
    const std::string internal = "https://" + internalHost + "/client/42";
    const std::string foreign = "https://" + foreignHost + "/article";
    const std::string oauth = "https://" + oauthHost + "/authorize";
    const auto popup = [](const std::string& text, double width, double height) {
        return Decision::openInPopupWindow(url(text), width, height);
    };
    const auto external = [](const std::string& text) {
        return Decision::openInExternalBrowser(url(text));
    };
    const std::nullopt_t none = std::nullopt;

    // Any dimension above 0 marks the request as sized, but one is used only above 200, and the
    // two are judged separately: 200 x 201 opens at 620 x 201, and 150 x 0 opens at the default
    // 620 x 760. With 0 x -5 nothing was asked, so the foreign page goes to the external browser.
    // An internal page without a size gets 1280 x 840 if tabs are not preferred.
    const std::vector<NewWindowCase> cases{
        // A script's window.open() with nothing to load yet.
        {none, none, none, true, popup("about:blank", 620, 760)},
        {none, 900, 700, false, popup("about:blank", 900, 700)},
        // Outside schemes, whatever size was asked for.
        {"Tel:+441234567", 400, 400, true, external("Tel:+441234567")},
        {"msteams:/l/meetup-join/1", none, none, false, external("msteams:/l/meetup-join/1")},
        // Local documents get a pop-up; anything else that is not the web is refused.
        {"about:blank", none, none, true, popup("about:blank", 620, 760)},
        {"blob:" + internal, 300, none, true, popup("blob:" + internal, 300, 760)},
        {"data:text/html,%3Cp%3Ehi%3C%2Fp%3E", 900, 700, true, Decision::cancel()},
        {"file:///etc/passwd", none, none, true, Decision::cancel()},
        // A sized request is honoured for any host; 1 to 200 counts as asked but is not used.
        {foreign, 900, 700, true, popup(foreign, 900, 700)},
        {foreign, 150, 0, false, popup(foreign, 620, 760)},
        {internal, none, 1, true, popup(internal, 620, 760)},
        {internal, 200, 201, true, popup(internal, 620, 201)},
        {foreign, 0, -5, true, external(foreign)},
        // Sign-in providers always open in a pop-up.
        {oauth, none, none, true, popup(oauth, 620, 760)},
        {oauth, 500.5, 640, false, popup(oauth, 500.5, 640)},
        // Unsized links: foreign leaves the app, internal follows the tabs setting.
        {foreign, none, none, true, external(foreign)},
        {internal, none, none, true, Decision::openInNewAppTab(url(internal))},
        {internal, none, none, false, popup(internal, 1280, 840)},
        {"HTTP://APP." + upper(internalHost) + "/x", 0, 0, false,
         popup("HTTP://APP." + upper(internalHost) + "/x", 1280, 840)},
    };
    for (const auto& c : cases) {
        const std::optional<Url> target = c.url ? std::optional(url(*c.url)) : std::nullopt;
        EXPECT_EQ(NavigationPolicy::decideNewWindow(target, c.width, c.height, c.preferTabs),
                  c.expected)
            << c.url.value_or("<none>") << " " << c.width.value_or(-1) << " x "
            << c.height.value_or(-1) << " tabs=" << c.preferTabs;
    }
}

// This answer says only whether the request may go on: interceptor paths are cancelled and outside
// schemes handed to the system, while foreign and internal hosts are both allowed. Tabs and sizes
// play no part yet.
TEST(NavigationPolicyTest, NewWindowRequestBeforeAnyWindowExists) {
    const std::string internal = "https://" + internalHost + "/client/42";
    const std::vector<std::pair<std::optional<std::string>, Decision>> cases{
        // window.open() with nothing to load asks for a window all the same.
        {std::nullopt, Decision::allowInCurrentWebView()},
        {internal, Decision::allowInCurrentWebView()},
        {"https://" + foreignHost + "/a", Decision::allowInCurrentWebView()},
        {"https://" + foreignHost + "/_Capacitor_HTTP_Interceptor_/x", Decision::cancel()},
        {"MAILTO:adviser@example.com",
         Decision::openInExternalBrowser(url("MAILTO:adviser@example.com"))},
        {"zoommtg://zoom.us/join?confno=1",
         Decision::openInExternalBrowser(url("zoommtg://zoom.us/join?confno=1"))},
    };
    for (const auto& [text, expected] : cases) {
        const std::optional<Url> target = text ? std::optional(url(*text)) : std::nullopt;
        EXPECT_EQ(NavigationPolicy::decideNewWindowAction(target), expected)
            << text.value_or("<none>");
    }
}

// If the comparison left out the payload, the tables above would pass for a pop-up of the wrong
// size or a tab with the wrong address. A height of 760 against 760.5 is enough to make two
// decisions differ.
TEST(NavigationPolicyTest, DecisionsCompareCaseAndPayload) {
    const Url a = url("https://" + internalHost + "/a");
    const Url b = url("https://" + internalHost + "/b");
    EXPECT_EQ(Decision::openInPopupWindow(a, 620, 760), Decision::openInPopupWindow(a, 620, 760));
    EXPECT_NE(Decision::openInPopupWindow(a, 620, 760), Decision::openInPopupWindow(a, 620, 760.5));
    EXPECT_NE(Decision::openInPopupWindow(a, 620, 760), Decision::openInPopupWindow(b, 620, 760));
    EXPECT_NE(Decision::openInNewAppTab(a), Decision::openInExternalBrowser(a));
    EXPECT_NE(Decision::openInNewAppTab(a), Decision::openInNewAppTab(b));
    EXPECT_NE(Decision::download(), Decision::cancel());
    EXPECT_EQ(Decision::allowInCurrentWebView(), Decision::allowInCurrentWebView());
}

struct ResponseCase {
    std::optional<std::string> mimeType;
    std::optional<std::string> contentDisposition;
    bool canShowMIMEType;
    bool expected;
};

TEST(NavigationPolicyTest, ResponseIsSavedForAttachmentsUnshowableAndDocumentTypes) {
    // "attachment" is looked for beyond the start of the header and in any case, so even "inline;
    // x=Attachment" counts. The type is compared as a whole without case: "Application/ZIP" is
    // saved, while "text/csvx" and "text/csv; charset=utf-8" are shown. With no header and no
    // type, canShowMIMEType decides.
    const std::vector<ResponseCase> cases{
        {"text/html", "ATTACHMENT; filename=\"a.pdf\"", true, true},
        {"application/pdf", "inline; x=Attachment", true, true},
        {"text/html", "inline", true, false},
        {"text/html", "", true, false},
        {"image/heic", std::nullopt, false, true},
        {std::nullopt, std::nullopt, false, true},
        {std::nullopt, std::nullopt, true, false},
        {"text/csv", std::nullopt, true, true},
        {"Application/ZIP", std::nullopt, true, true},
        {"application/octet-stream", std::nullopt, true, true},
        {"application/vnd.openxmlformats-officedocument.wordprocessingml.document", std::nullopt,
         true, true},
        {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", std::nullopt, true,
         true},
        {"application/msword", std::nullopt, true, true},
        {"application/vnd.ms-excel", std::nullopt, true, true},
        {"text/csv; charset=utf-8", std::nullopt, true, false},
        {"application/json", std::nullopt, true, false},
        {"text/csvx", std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NavigationPolicy::shouldDownloadResponse(c.mimeType, c.contentDisposition,
                                                           c.canShowMIMEType),
                  c.expected)
            << c.mimeType.value_or("<none>") << " | " << c.contentDisposition.value_or("<none>")
            << " | showable=" << c.canShowMIMEType;
    }
}

}  // namespace
}  // namespace quendra
