// The page bridge in the real browser engine on the demo web application, in a window on
// the test's display (run under Xvfb and a private session bus).
#include "app/page_bridge.hpp"

#include <gtest/gtest.h>
#include <gtkmm.h>

#include <chrono>

#include "app/web_view_configuration.hpp"
#include "support/demo_server_process.hpp"
#include "support/main_context.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::DemoServerProcess;

// Loads pages from a demo server into a real web view and records what the page bridge passes on
// to the app. SetUp installs the bridge before a page is loaded, and its callbacks fill the
// snapshot, login and print members. A test opens a page, turns the main context until a member
// changes, and then checks what arrived and what did not. Pages of another site are served from a
// second loopback address, so one server can play both parts.
class PageBridgeTest : public ::testing::Test {
  protected:
    // The application is a function static, created once and kept while the tests run. It is never
    // started, so GTK is initialised by hand.
    static void SetUpTestSuite() {
        static auto application = Gtk::Application::create("com.quendra.Desktop.PageBridgeTest");
        gtk_init();
    }

    void SetUp() override {
        // A port of 0 or less means the server did not come up; its first line of output then
        // explains why.
        ASSERT_GT(server.port(), 0) << server.firstLine();
        view = std::make_unique<WebEngineView>(WebViewConfiguration::makeDefault());
        window.set_default_size(800, 600);
        window.set_child(view->widget());
        window.present();
        bridge = PageBridge::install(*view);
        bridge->onAuthSnapshot = [this](const WebAuthSnapshot& snapshot) {
            snapshots.push_back(snapshot);
        };
        // Only the e-mail is kept. The tests need to know whether a login was heard, not its
        // password.
        bridge->onLoginSubmitted = [this](const std::string& email, const std::string&) {
            logins.push_back(email);
        };
        bridge->onPrint = [this] { ++prints; };
        view->onFinished = [this] { ++finishedLoads; };
    }

    void TearDown() override {
        // Teardown runs in dependency order: the bridge goes before the view it was installed on,
        // and the window gives up the widget before the view is destroyed.
        bridge.reset();
        window.unset_child();
        view.reset();
    }

    // Only starts the load; callers wait for a snapshot, a print or a finished load.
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

    // Stays empty until the completion runs, which tells "no answer yet" apart from a refusal.
    std::optional<std::tuple<bool, int, std::optional<std::string>>> answer;
    bridge->performQuendraApiRequest("GET", "/api/file-note-templates", std::nullopt,
                                     [&](bool ok, int status, std::optional<nlohmann::json>,
                                         std::optional<std::string> message) {
                                         answer.emplace(ok, status, std::move(message));
                                     });
    ASSERT_TRUE(runUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(*answer,
              std::make_tuple(false, 401, std::optional<std::string>("waiting_for_token")));
    // A refused request must not linger among the pending ones.
    EXPECT_EQ(bridge->pendingRequestCount(), 0u);
}

TEST_F(PageBridgeTest, AFrameOfAnotherSiteCannotSpeakForThePage) {
    open("127.0.0.1", "/pages/forged-frame.html");
    // The page prints only after the frame has tried every way of posting.
    ASSERT_TRUE(runUntil([&] { return prints > 0; }));
    EXPECT_TRUE(logins.empty());
}

TEST_F(PageBridgeTest, APageOfAnotherSiteInTheWindowIsNotHeard) {
    open("127.0.0.3", "/forge.html");
    // The foreign page is left to finish loading before the application's page opens. A single
    // snapshot in total then shows that the foreign page added none.
    ASSERT_TRUE(runUntil([&] { return finishedLoads > 0; }));
    open("127.0.0.1", "/");
    ASSERT_TRUE(runUntil([&] { return !snapshots.empty(); }));
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(snapshots.size(), 1u) << "only the web application's page reported a state";
}

}  // namespace
}  // namespace quendra
