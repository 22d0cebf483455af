// The page bridge in the real browser engine on the demo web application, in a window on
// the test's display (run under Xvfb and a private session bus).
#include "app/browser/page_bridge.hpp"

#include <gtest/gtest.h>
#include <gtkmm.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <tuple>
#include <vector>

#include "app/browser/web_view_configuration.hpp"
#include "core/browser/web_bridge_script.hpp"
#include "support/demo_server_process.hpp"
#include "support/main_context.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::DemoServerProcess;

class PageBridgeTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        static auto application = Gtk::Application::create("com.quendra.Desktop.PageBridgeTest");
        gtk_init();
    }

    void SetUp() override {
        ASSERT_GT(server.port(), 0) << server.firstLine();
        view = std::make_unique<WebEngineView>(WebViewConfiguration::makeDefault());
        window.set_default_size(800, 600);
        window.set_child(view->widget());
        window.present();
        bridge = PageBridge::install(*view);
        bridge->onAuthSnapshot = [this](const WebAuthSnapshot& snapshot) {
            snapshots.push_back(snapshot);
        };
        bridge->onLoginSubmitted = [this](const std::string& email, const std::string&) {
            logins.push_back(email);
        };
        bridge->onPrint = [this] { ++prints; };
        view->onFinished = [this] { ++finishedLoads; };
    }

    void TearDown() override {
        bridge.reset();
        window.unset_child();
        view.reset();
    }

    void open(const char* host, const std::string& path) {
        view->load(*Url::parse(server.url(host, path)));
    }

    template <class Condition>
    bool runUntil(Condition done) {
        return test::runMainContextUntil(done);
    }

    DemoServerProcess server;
    Gtk::Window window;
    std::unique_ptr<WebEngineView> view;
    std::shared_ptr<PageBridge> bridge;
    std::vector<WebAuthSnapshot> snapshots;
    std::vector<std::string> logins;
    int prints = 0;
    int finishedLoads = 0;
};

TEST_F(PageBridgeTest, TheAppPageReportsItsStateAndRefusesApiRequestsUntilItHasAToken) {
    open("127.0.0.1", "/");
    ASSERT_TRUE(runUntil([&] { return !snapshots.empty(); }));
    EXPECT_EQ(snapshots.front().path(), "/");
    EXPECT_FALSE(snapshots.front().isAuthenticated());

    std::optional<std::tuple<bool, int, std::optional<std::string>>> answer;
    bridge->performQuendraApiRequest("GET", "/api/file-note-templates", std::nullopt,
                                     [&](bool ok, int status, std::optional<nlohmann::json>,
                                         std::optional<std::string> message) {
                                         answer.emplace(ok, status, std::move(message));
                                     });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer,
              std::make_tuple(false, 401, std::optional<std::string>("waiting_for_token")));
    EXPECT_EQ(bridge->pendingRequestCount(), 0u);
}

// The engine reports addresses as browsers write them, with brackets, pipes, braces,
// carets and backticks left unescaped in the query and fragment. A page at such an
// address is still the app's own page: it is heard, and its address reads as the engine
// means it (the same path and query the page itself sees).
TEST_F(PageBridgeTest, PagesAtAddressesOfEveryShapeAreHeardAndReadAsTheEngineMeansThem) {
    open("127.0.0.1", "/");
    ASSERT_TRUE(runUntil([&] { return !snapshots.empty(); }));
    for (const char* address :
         {"/?filter[status]=open&sort[]=name", "/?x=a|b&y={1}&z=^`", "/login?next=/client/5f0c?tab=notes",
          "/?q=%7C%20caf%C3%A9&r=caf\u00e9#part[2]|{x}", "/login/?next=%2Fdashboard#a^b"}) {
        snapshots.clear();
        view->evaluateJavaScript(std::string("location.href = ") + nlohmann::json(address).dump(),
                                 [](ScriptResult) {});
        EXPECT_TRUE(runUntil([&] { return !snapshots.empty(); }))
            << address << ": the page's report was not heard";
        std::optional<std::string> seen;
        view->evaluateJavaScript(
            "JSON.stringify([decodeURIComponent(location.pathname), location.search.slice(1)])",
            [&](ScriptResult result) { seen = result.valueJSON.value_or("null"); });
        ASSERT_TRUE(runUntil([&] { return seen.has_value(); }));
        const auto pageSees = nlohmann::json::parse(nlohmann::json::parse(*seen).get<std::string>());
        const auto reported = view->url();
        ASSERT_TRUE(reported) << address << ": the engine's address did not parse";
        EXPECT_EQ(reported->host(), "127.0.0.1") << reported->text();
        EXPECT_EQ(reported->path(), pageSees[0].get<std::string>()) << reported->text();
        EXPECT_EQ(reported->query(), pageSees[1].get<std::string>()) << reported->text();
    }
}

TEST_F(PageBridgeTest, AFrameOfAnotherSiteCannotSpeakForThePage) {
    open("127.0.0.1", "/pages/forged-frame.html");
    // The page prints only after the frame has tried every way of posting.
    ASSERT_TRUE(runUntil([&] { return prints > 0; }));
    EXPECT_TRUE(logins.empty());
}

TEST_F(PageBridgeTest, APageOfAnotherSiteInTheWindowIsNotHeard) {
    open("127.0.0.3", "/forge.html");
    ASSERT_TRUE(runUntil([&] { return finishedLoads > 0; }));
    open("127.0.0.1", "/");
    ASSERT_TRUE(runUntil([&] { return !snapshots.empty(); }));
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(snapshots.size(), 1u) << "only the web application's page reported a state";
}

// What a script injected into the web application's own page could post through the
// bridge: bodies nested past any sense, bodies of many megabytes, a flood. None may stop
// the native side hearing the page afterwards, and the page stays usable.
TEST_F(PageBridgeTest, HostileMessagesFromThePageItselfAreSurvivedAndLaterOnesHeard) {
    open("127.0.0.1", "/");
    ASSERT_TRUE(runUntil([&] { return !snapshots.empty(); }));
    const std::string event = nlohmann::json(WebBridgeScript::relayEventName).dump();
    const std::string script =
        "(() => { const send = (detail) => document.dispatchEvent("
        "new CustomEvent(" +
        event +
        ", { detail }));"
        // Nested far deeper than any message of the bridge, as text and as an object.
        "send('{\"type\":\"print\",\"x\":' + '['.repeat(200000) + ']'.repeat(200000) + '}');"
        "let deep = []; for (let i = 0; i < 100000; i++) deep = [deep];"
        "try { send(JSON.stringify({ type: 'print', x: deep })); } catch (e) {}"
        // Many megabytes in one message: a login the native side must not choke on.
        "send(JSON.stringify({ type: 'loginFormSubmitted', email: 'big@quendra.test',"
        " password: 'p'.repeat(16 * 1024 * 1024) }));"
        // A flood.
        "for (let i = 0; i < 3000; i++) send(JSON.stringify({ type: 'print' }));"
        "send(JSON.stringify({ type: 'loginFormSubmitted', email: 'last@quendra.test',"
        " password: 'x' }));"
        "return 'sent'; })()";
    std::optional<ScriptResult> result;
    view->evaluateJavaScript(script, [&](ScriptResult r) { result = std::move(r); });
    ASSERT_TRUE(runUntil([&] { return result.has_value(); }));
    ASSERT_EQ(result->valueJSON, std::optional<std::string>("\"sent\""));
    ASSERT_TRUE(runUntil([&] { return logins.size() == 2; }));
    test::drainMainContext();
    EXPECT_EQ(logins, (std::vector<std::string>{"big@quendra.test", "last@quendra.test"}));
    // Only the well-formed prints; the nested ones were dropped unread.
    EXPECT_EQ(prints, 3000);

    // The page still answers, and the bridge still carries its requests.
    std::optional<int> status;
    bridge->performQuendraApiRequest("GET", "/api/file-note-templates", std::nullopt,
                                     [&](bool, int answered, std::optional<nlohmann::json>,
                                         std::optional<std::string>) { status = answered; });
    ASSERT_TRUE(runUntil([&] { return status.has_value(); }));
    EXPECT_EQ(*status, 401);
}

// A page that will never answer: another site's, where the bridge does not speak.
class UnansweredRequestTest : public PageBridgeTest {
  protected:
    using Answer = std::tuple<bool, int, std::optional<std::string>>;

    void askAPageThatNeverAnswers() {
        open("127.0.0.3", "/forge.html");
        ASSERT_TRUE(runUntil([&] { return finishedLoads > 0; }));
        bridge->performQuendraApiRequest("POST", "/api/meeting-artifacts/desktop-upload",
                                         R"({"title":"Review"})",
                                         [this](bool ok, int status, std::optional<nlohmann::json>,
                                                std::optional<std::string> message) {
                                             answers.emplace_back(ok, status, std::move(message));
                                         });
        // Whatever the page did with the call, it has done it once this script returns.
        bool evaluated = false;
        view->evaluateJavaScript("1", [&](ScriptResult) { evaluated = true; });
        ASSERT_TRUE(runUntil([&] { return evaluated; }));
        test::drainMainContext();
        ASSERT_TRUE(answers.empty());
        ASSERT_EQ(bridge->pendingRequestCount(), 1u);
    }

    void expectFailedOnceAsPageGone() {
        ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
        test::drainMainContext();
        EXPECT_EQ(answers,
                  std::vector<Answer>{Answer(false, 0, std::string(PageBridge::pageGoneMessage))});
        EXPECT_EQ(bridge->pendingRequestCount(), 0u);
    }

    std::vector<Answer> answers;
};

TEST_F(UnansweredRequestTest, ARequestFailsWhenItsPageIsReplaced) {
    askAPageThatNeverAnswers();
    open("127.0.0.1", "/");
    expectFailedOnceAsPageGone();
    // The new page is heard as usual.
    EXPECT_TRUE(runUntil([&] { return !snapshots.empty(); }));
}

TEST_F(UnansweredRequestTest, ARequestFailsWhenItsWindowCloses) {
    askAPageThatNeverAnswers();
    bridge.reset();
    EXPECT_TRUE(answers.empty()) << "not from inside the window's destruction";
    ASSERT_TRUE(runUntil([&] { return !answers.empty(); }));
    test::drainMainContext();
    EXPECT_EQ(answers,
              std::vector<Answer>{Answer(false, 0, std::string(PageBridge::pageGoneMessage))});
}

TEST_F(UnansweredRequestTest, ARequestFailsWhenThePagesProcessCrashes) {
    askAPageThatNeverAnswers();
    webkit_web_view_terminate_web_process(WEBKIT_WEB_VIEW(view->widget().gobj()));
    expectFailedOnceAsPageGone();
}

}  // namespace
}  // namespace quendra
