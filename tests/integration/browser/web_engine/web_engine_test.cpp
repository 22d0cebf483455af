// The browser window's answers to the real engine on the demo pages: where clicks go,
// which responses are saved and where, how new windows open and close, and the page's
// dialogs. Runs under Xvfb and a private session bus (see tests/CMakeLists.txt).

#include <adwaita.h>
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <gtkmm/init.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/browser/browser_window_controller.hpp"
#include "app/browser/browser_window_delegate.hpp"
#include "app/browser/download_manager.hpp"
#include "app/browser/tab_group_window.hpp"
#include "core/base/atomic_text_file_writer.hpp"
#include "core/configuration/app_settings.hpp"
#include "core/configuration/key_value_store.hpp"
#include "support/demo_server_process.hpp"
#include "support/small_filesystem.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::DemoServerProcess;

// Runs the main loop until `done` holds or the guard runs out; false when it ran out.
bool waitUntil(const std::function<bool()>& done, std::chrono::seconds guard = 20s) {
    // Uses the steady clock, so a change of the system time neither cuts the wait short nor
    // stretches it.
    const auto deadline = std::chrono::steady_clock::now() + guard;
    // Wakes the loop now and then so the condition is looked at even when nothing happens.
    auto tick = Glib::signal_timeout().connect([] { return true; }, 50);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        // Blocks until a source is ready, so at the latest until the next 50 ms tick.
        g_main_context_iteration(nullptr, TRUE);
    }
    tick.disconnect();
    // Looks once more, so a condition met in the last iteration is not reported as a timeout.
    return done();
}

// Lets the loop run for a moment, for checks that something did not happen.
void settle() {
    // The timer writes to this local, so the function must not return before it has fired: half a
    // second is well inside waitUntil's 20 second guard.
    bool over = false;
    Glib::signal_timeout().connect_once([&] { over = true; }, 500);
    waitUntil([&] { return over; });
}

// A loopback port that was free a moment ago.
int closedPort() {
    auto listener = Gio::SocketListener::create();
    // The system picks the port, and closing the listener leaves nobody on it, so a connection to
    // it is refused.
    const guint16 port = listener->add_any_inet_port();
    listener->close();
    return port;
}

// A missing file reads as empty text and does not throw, so a content check on it simply fails.
std::string fileText(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Sorted, because a directory is listed in no fixed order; expected lists must be in the same byte
// order. A folder that is missing or cannot be opened gives an empty list.
std::vector<std::string> fileNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The application controller's part: opens tabs in the opener's group and pop-ups in
// windows of their own, and records what it was asked.
class RecordingAppDelegate : public BrowserWindowDelegate {
  public:
    // The address is filled in for tabs only and the size for pop-ups only. Holding the window
    // here keeps its controller alive after it closes, so pointers noted in `closed` can still be
    // compared with it.
    struct Opened {
        bool isPopup;
        std::optional<Url> url;
        PopupSize size;
        std::shared_ptr<BrowserWindowController> window;
    };

    RecordingAppDelegate(Glib::RefPtr<Gtk::Application> application, AppSettings& settings)
        : application_(std::move(application)), settings_(settings) {}

    // The view arrives ready-made and the engine loads its request into it, so the address is only
    // recorded. The tab joins a group only when its opener is in one.
    std::shared_ptr<BrowserWindowController> browserWindowOpenNewTab(
        BrowserWindowController& source, const std::optional<Url>& url,
        std::shared_ptr<WebEngineView> webView) override {
        auto window = makeWindow(std::move(webView), false, std::nullopt);
        if (source.tabGroup()) window->attachToGroup(*source.tabGroup(), &source, true);
        opened.push_back({false, url, {}, window});
        return window;
    }

    // The window is presented before it is returned, at the size handed in, which is recorded so
    // that a case can check it.
    std::shared_ptr<BrowserWindowController> browserWindowOpenPopup(
        BrowserWindowController&, std::shared_ptr<WebEngineView> webView, PopupSize size) override {
        auto window = makeWindow(std::move(webView), true, size);
        window->presentPopup(*application_);
        opened.push_back({true, std::nullopt, size, window});
        return window;
    }

    // Noted for comparison only; nothing is called through these pointers.
    void browserWindowDidClose(BrowserWindowController& window) override {
        closed.push_back(&window);
    }

    // Options get no address, as the engine itself loads into the view passed in. Each window is
    // given this same delegate, so windows opened from it are recorded too.
    std::shared_ptr<BrowserWindowController> makeWindow(std::shared_ptr<WebEngineView> webView,
                                                        bool isPopup,
                                                        std::optional<PopupSize> size) {
        BrowserWindowController::Options options{
            std::nullopt, std::move(webView), false, isPopup, size, false};
        auto window = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        window->setDelegate(self);
        return window;
    }

    // Has to be set right after construction, before a window is made, since makeWindow passes it
    // on as the delegate. It is weak because an object owning itself would never be freed.
    std::weak_ptr<BrowserWindowDelegate> self;
    std::vector<Opened> opened;
    std::vector<BrowserWindowController*> closed;

  private:
    Glib::RefPtr<Gtk::Application> application_;
    AppSettings& settings_;
};

// Each case gets its own settings, tab group, first window and records, while the demo server and
// the application are shared. Anything read from the server's log may therefore stem from an
// earlier case.
class WebEngineTest : public ::testing::Test {
  protected:
    // Runs again for the derived suite, which gets a new server but finds the application already
    // made.
    static void SetUpTestSuite() {
        server_ = new DemoServerProcess();
        // One registration per process: the application object stays on the bus.
        if (!application_) {
            application_ = Gtk::Application::create("com.quendra.DesktopEngineTest",
                                                    Gio::Application::Flags::NON_UNIQUE);
            // The application is never run, so registering it is what starts it up; GTK wants that
            // to have happened before windows are added.
            application_->register_application();
        }
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        // Without a port there is no page to load, so the case ends here and shows what the server
        // said first.
        ASSERT_GT(server_->port(), 0) << server_->firstLine();
        downloads_ = DownloadManager::userDownloadsDirectory();
        std::error_code ignored;
        // Deletes the whole folder with its contents. This depends on main having moved HOME to a
        // temporary place before anything asks for the Downloads directory.
        fs::remove_all(downloads_, ignored);
        fs::create_directories(downloads_);

        appDelegate_ = std::make_shared<RecordingAppDelegate>(application_, settings_);
        // Must come before openPrimary, as windows the page opens later get their delegate through
        // it.
        appDelegate_->self = appDelegate_;
        group_ = std::make_unique<TabGroupWindow>(application_);
        primary_ = openPrimary(url("/"));
        // The start page counts as the first finished load, which is why later cases wait for a
        // count of 2 after one more navigation and 3 after two.
        ASSERT_TRUE(waitUntil([&] { return finishedLoads_ > 0; })) << "the start page did not load";
    }

    void TearDown() override {
        // As the application does: a window leaves its tab group before it goes.
        for (auto& opened : appDelegate_->opened) opened.window->close();
        primary_->close();
        // Closing leaves work for the main loop; it is done here while the controllers still
        // exist, and once more after they and the group are gone.
        settle();
        primary_.reset();
        group_.reset();
        settle();
    }

    // Makes an ordinary window in the shared group and starts it on the address. It returns
    // without waiting for the load, so callers wait for the result they need.
    std::shared_ptr<BrowserWindowController> openPrimary(const Url& address) {
        BrowserWindowController::Options options{
            address,      std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()),
            true,         false,
            std::nullopt, false};
        auto window = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        window->setDelegate(appDelegate_);
        window->attachToGroup(*group_, nullptr, true);
        group_->present();
        // Hooked up before the caller runs the loop, so the first load's decisions and its finish
        // are not missed.
        observe(*window);
        return window;
    }

    // Watches the window's answers without changing them; external addresses are
    // recorded instead of opening the desktop's browser.
    void observe(BrowserWindowController& window) {
        WebEngineView& view = window.webView();
        // Copied so the wrapper can call it: the window's own handler still decides. It must
        // already be set, because calling an empty std::function throws.
        auto decide = view.onActionPolicy;
        view.onActionPolicy = [this, decide](const NavigationActionInfo& action) {
            const PolicyAnswer answer = decide(action);
            // An action without an address is kept under an empty one. Windows made by the
            // delegate are not observed, so this list speaks only for windows from openPrimary.
            actions_.push_back({action.url ? action.url->text() : "", answer});
            return answer;
        };
        auto finished = view.onFinished;
        view.onFinished = [this, finished] {
            // One count for all observed windows, so a case with two of them cannot tell from it
            // which one finished.
            ++finishedLoads_;
            finished();
        };
        window.webViewDelegate().onOpenExternally = [this](const Url& url) {
            external_.push_back(url.text());
        };
        // Only showing is counted, not hiding, so the number stays up after the screen has gone.
        window.webViewDelegate().onOfflineScreenChanged = [this](bool visible) {
            if (visible) ++offlineShown_;
        };
    }

    // The parse result is dereferenced unchecked, so host and path must form a valid address. The
    // host chooses between the application's site and the foreign one on the same demo server.
    static Url url(const std::string& path, const char* host = test::appHost) {
        return *Url::parse(server_->url(host, path));
    }

    // Empty while the window has no address, so a wait can compare it from the start.
    std::string pagePath(BrowserWindowController& window) {
        const auto current = window.currentURL();
        return current ? current->path() : "";
    }

    // The id goes into the script unquoted by any escaping, so it must be a plain word. The result
    // is ignored: an id that is not on the page shows up only in the caller's next wait.
    void click(BrowserWindowController& window, const std::string& id) {
        // A script click counts as the user's: the engine reports it link-activated.
        window.webView().evaluateJavaScript("document.getElementById('" + id + "').click()",
                                            [](ScriptResult) {});
    }

    // Returns the text as JSON, quotes included: an element reading alert closed comes back as
    // "alert closed" with its quotation marks. A script without a value gives error, and no answer
    // in time gives an empty string. It runs the loop itself, also when called from inside a wait.
    std::string pageText(BrowserWindowController& window, const std::string& id) {
        std::optional<std::string> text;
        window.webView().evaluateJavaScript(
            "document.getElementById('" + id + "').textContent",
            [&](ScriptResult result) { text = result.valueJSON.value_or("error"); });
        waitUntil([&] { return text.has_value(); });
        return text.value_or("");
    }

    // Gives the first decision made for exactly this address in the current case; nullopt means
    // the engine has not asked about it.
    std::optional<PolicyAnswer> answerFor(const std::string& address) const {
        for (const auto& [seen, answer] : actions_) {
            if (seen == address) return answer;
        }
        return std::nullopt;
    }

    // The log covers the whole suite, so a true answer may come from an earlier case; only false
    // says something about this one.
    bool serverReceived(const std::string& path) const {
        return server_->logEntryFor(path).has_value();
    }

    // How often the foreign site was asked for anything, by this or an earlier case (the
    // demo server is shared).
    long foreignSiteRequests() const {
        const auto entries = server_->logEntries();
        return std::count_if(entries.begin(), entries.end(), [](const auto& entry) {
            return test::textField(entry, "host") == test::foreignHost;
        });
    }

    static DemoServerProcess* server_;
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    fs::path downloads_;
    static Glib::RefPtr<Gtk::Application> application_;
    std::shared_ptr<RecordingAppDelegate> appDelegate_;
    std::unique_ptr<TabGroupWindow> group_;
    std::shared_ptr<BrowserWindowController> primary_;
    // Address and answer for each navigation decision, in the order they were made.
    std::vector<std::pair<std::string, PolicyAnswer>> actions_;
    std::vector<std::string> external_;
    int finishedLoads_ = 0;
    int offlineShown_ = 0;
};

DemoServerProcess* WebEngineTest::server_ = nullptr;
Glib::RefPtr<Gtk::Application> WebEngineTest::application_;

// The same click is followed twice: to the application's own host it loads in the window, to the
// foreign host it is cancelled and the address handed on.
TEST_F(WebEngineTest, InternalLinksLoadHereAndForeignClicksGoToTheBrowser) {
    click(*primary_, "internal-link");
    // Loaded to its end: a load begun before then would cancel it, and its finish.
    ASSERT_TRUE(waitUntil(
        [&] { return pagePath(*primary_) == "/pages/second.html" && finishedLoads_ >= 2; }));
    EXPECT_TRUE(external_.empty());

    primary_->webView().load(url("/"));
    ASSERT_TRUE(waitUntil([&] { return pagePath(*primary_) == "/" && finishedLoads_ >= 3; }));
    const std::string foreign = url("/", test::foreignHost).text();
    // Taken just before the click, as the log already holds what earlier cases asked of the
    // foreign site.
    const long foreignAsked = foreignSiteRequests();
    click(*primary_, "foreign-link");
    ASSERT_TRUE(waitUntil([&] { return !external_.empty(); }));
    EXPECT_EQ(external_, std::vector<std::string>{foreign});
    EXPECT_EQ(answerFor(foreign), PolicyAnswer::cancel);
    // A load begun by mistake would need a moment to show in the page address or the server's log.
    settle();
    EXPECT_EQ(pagePath(*primary_), "/");
    EXPECT_EQ(foreignSiteRequests(), foreignAsked) << "the window asked the foreign site for the page";
}

TEST_F(WebEngineTest, OtherApplicationsSchemesAreHandedOverAndTheInterceptorPathNeverLoads) {
    click(*primary_, "mailto-link");
    click(*primary_, "tel-link");
    // Both addresses are awaited and then compared in the order of the clicks.
    ASSERT_TRUE(waitUntil([&] { return external_.size() == 2; }));
    EXPECT_EQ(external_[0].rfind("mailto:adviser@example.com", 0), 0u) << external_[0];
    EXPECT_EQ(external_[1], "tel:+441632960123");

    click(*primary_, "interceptor-link");
    // Built with the server's current port, because answerFor compares the complete address.
    const std::string interceptor = url("/_capacitor_http_interceptor_/ping").text();
    ASSERT_TRUE(waitUntil([&] { return answerFor(interceptor).has_value(); }));
    EXPECT_EQ(answerFor(interceptor), PolicyAnswer::cancel);
    settle();
    EXPECT_FALSE(serverReceived("/_capacitor_http_interceptor_/ping"));
    EXPECT_EQ(pagePath(*primary_), "/");
    // Still the two from before: the interceptor address is cancelled without being handed to the
    // desktop either.
    EXPECT_EQ(external_.size(), 2u);
}

// The click itself goes to the application's own host and only the server's answer leads away, so
// unlike a click on a foreign link it is followed in the window.
TEST_F(WebEngineTest, RedirectsToAForeignSiteStayInTheWindow) {
    click(*primary_, "server-redirect-link");
    ASSERT_TRUE(waitUntil([&] {
        const auto current = primary_->currentURL();
        return current && current->host() == test::foreignHost && current->path() == "/landed.html";
    }));
    EXPECT_TRUE(external_.empty());
}

TEST_F(WebEngineTest, ALinkFollowedInsideAForeignFrameStaysInTheFrame) {
    // Reaches into the cross-origin frame: the frame clicks its own link when asked.
    primary_->webView().addUserScript(R"(
if (window.top !== window) {
  window.addEventListener("message", (event) => {
    if (event.data === "click-next") document.getElementById("embed-next-link").click();
  });
})",
                                      UserScriptInjectionTime::documentStart, false);
    // Loaded only now because a user script takes effect in pages loaded after it was added; the
    // start page has no listener.
    primary_->webView().load(url("/pages/frame.html"));
    ASSERT_TRUE(waitUntil(
        [&] { return pagePath(*primary_) == "/pages/frame.html" && finishedLoads_ >= 2; }));
    // The foreign site's loopback address.
    const std::string nextStep = url("/embed.html?step=2", "127.0.0.3").text();
    // The page may not touch the elements of a frame from another origin, but it may post a
    // message to it, which the added script turns into a click.
    primary_->webView().evaluateJavaScript(
        "document.getElementById('foreign-frame').contentWindow.postMessage('click-next', '*')",
        [](ScriptResult) {});
    ASSERT_TRUE(waitUntil([&] { return answerFor(nextStep).has_value(); }));
    // Frame navigations pass through the same decision, yet this foreign address is allowed where
    // a click in the page itself would be cancelled.
    EXPECT_EQ(answerFor(nextStep), PolicyAnswer::allow);
    EXPECT_TRUE(external_.empty());
    EXPECT_EQ(pagePath(*primary_), "/pages/frame.html");
}

TEST_F(WebEngineTest, ATextTypeWithACharsetIsShownNotSaved) {
    click(*primary_, "csv-inline-link");
    ASSERT_TRUE(waitUntil([&] { return pagePath(*primary_) == "/export/clients-inline"; }));
    // Reaching the address shows the page was displayed; the pause gives a download that should
    // not happen time to leave a file.
    settle();
    EXPECT_TRUE(fileNames(downloads_).empty());
}

// The folder already holds statement.txt, so the new file has to become statement (2).txt, and the
// older one must keep its content.
TEST_F(WebEngineTest, AttachmentTakesTheNextFreeNameInDownloads) {
    std::ofstream(downloads_ / "statement.txt") << "an older statement";
    click(*primary_, "attachment-link");
    ASSERT_TRUE(waitUntil([&] { return primary_->downloadToast().isPresented(); }));
    EXPECT_EQ(primary_->downloadToast().text(), "Saved statement (2).txt");
    EXPECT_TRUE(primary_->downloadToast().offersFileButtons());
    // The numbered name sorts first, since a space comes before a full stop in byte order.
    EXPECT_EQ(fileNames(downloads_),
              (std::vector<std::string>{"statement (2).txt", "statement.txt"}));
    EXPECT_EQ(fileText(downloads_ / "statement.txt"), "an older statement");
    EXPECT_NE(fileText(downloads_ / "statement (2).txt").find("Quarterly statement (demo)"),
              std::string::npos);
    // The page stays, and the load the download interrupted is not an offline failure.
    EXPECT_EQ(pagePath(*primary_), "/");
    // Turning a navigation into a download ends its load early, which could be taken for a failed
    // connection.
    EXPECT_EQ(offlineShown_, 0);
}

// Three routes into the same folder: a document, a CSV answer saved without being shown, and a
// file the page builds itself. None of them may move the window off the start page.
TEST_F(WebEngineTest, DocumentsCsvAndPageBuiltFilesAreSaved) {
    click(*primary_, "docx-link");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(downloads_ / "report.docx"); }));
    click(*primary_, "csv-link");
    // Saved under the name the address suggests; finished before the next click, which
    // would otherwise replace the navigation that is turning into this download.
    ASSERT_TRUE(waitUntil([&] { return primary_->downloadToast().text() == "Saved clients.csv"; }))
        << primary_->downloadToast().text();
    click(*primary_, "blob-export-button");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(downloads_ / "client-list.csv"); }));
    // The file appearing is not the end of it; the toast tells that the save was completed, and
    // only then is the content read.
    ASSERT_TRUE(
        waitUntil([&] { return primary_->downloadToast().text() == "Saved client-list.csv"; }));

    EXPECT_EQ(fileText(downloads_ / "client-list.csv"),
              "Client,Adviser\r\nHarriet Okafor,Sam Lind\r\nTomas Brandt,Sam Lind\r\n");
    EXPECT_TRUE(fileText(downloads_ / "clients.csv").starts_with("Client,Adviser,Next review"));
    // Only finished files, no engine leftovers.
    EXPECT_EQ(fileNames(downloads_),
              (std::vector<std::string>{"client-list.csv", "clients.csv", "report.docx"}));
    EXPECT_EQ(pagePath(*primary_), "/");
    EXPECT_EQ(offlineShown_, 0);
}

TEST_F(WebEngineTest, PageBlobsAreDecodedAndSavedUnderTheirLastNameOnly) {
    DownloadManager& manager = primary_->downloadManager();
    // The data is base64 broken up by both kinds of line ending, which must be skipped. Of the
    // name only the part after the last slash is used, so ../../etc/passwd becomes passwd inside
    // Downloads.
    manager.saveBlobDownload("../../etc/passwd", "Q2xp\r\nZW50LEFk\ndmlzZXIK");
    ASSERT_TRUE(waitUntil([&] { return primary_->downloadToast().text() == "Saved passwd"; }));
    EXPECT_EQ(fileText(downloads_ / "passwd"), "Client,Adviser\n");

    // One base64 character carries 6 bits, less than a byte, so there is nothing to decode.
    manager.saveBlobDownload("notes.txt", "T");
    ASSERT_TRUE(waitUntil([&] {
        return primary_->downloadToast().text() == "Could not decode the downloaded file.";
    }));
    EXPECT_FALSE(primary_->downloadToast().offersFileButtons());
    // The failed save leaves no notes.txt behind, not even an empty one.
    EXPECT_EQ(fileNames(downloads_), std::vector<std::string>{"passwd"});
}

TEST_F(WebEngineTest, PageExportsNamedToLeaveDownloadsLandInsideItUnderSafeNames) {
    // The page's own way of exporting: a blob link with a download name, clicked.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"../../outside.csv", "outside.csv"}, {"/etc/cron.d/job", "job"},
        {"..\\..\\boot.ini", "_.._boot.ini"}, {"reports/../../../../escape.txt", "escape.txt"},
        {"..", "Quendra-Download"},
    };
    // Each name is cut to its last part, so reports/../../../../escape.txt gives escape.txt. A
    // backslash does not separate folders here: it turns into an underscore and the leading dots
    // go, giving _.._boot.ini. From .. nothing usable remains, so the fallback name is taken.
    for (const auto& [name, saved] : cases) {
        // The name is written as a JSON string, which is also a valid script string, so its quotes
        // and backslashes reach the page unchanged.
        const std::string script =
            "(() => { const link = document.createElement('a');"
            "link.href = URL.createObjectURL(new Blob(['x'], {type: 'text/plain'}));"
            "link.setAttribute('download', " +
            nlohmann::json(name).dump() +
            "); document.body.appendChild(link); link.click(); link.remove(); })()";
        primary_->webView().evaluateJavaScript(script, [](ScriptResult) {});
        ASSERT_TRUE(waitUntil([&] { return fs::exists(downloads_ / saved); }))
            << name << " was not saved as " << saved;
    }
    std::vector<std::string> expected;
    for (const auto& [name, saved] : cases) expected.push_back(saved);
    std::sort(expected.begin(), expected.end());
    // Compared as a complete list, so an additional file under any other name fails too.
    EXPECT_EQ(fileNames(downloads_), expected);
    // Nothing beside or above the folder.
    const fs::path home = downloads_.parent_path();
    // Looks one and two levels above Downloads, where some of these names would land if their dots
    // were followed.
    for (const char* outside : {"outside.csv", "escape.txt", "job"}) {
        EXPECT_FALSE(fs::exists(home / outside)) << outside;
        EXPECT_FALSE(fs::exists(home.parent_path() / outside)) << outside;
    }
}

// Every way a file reaches Downloads, into a folder that cannot take it: the engine's
// download, a page's in-memory export, and the meeting's text export.
struct UnwritableDownloadsCase {
    test::SmallFilesystem::State state;
    // The system's own error text, compared word for word with the message shown or returned.
    const char* reason;
    // What the folder holds before and after each attempt: the filler on the full one, nothing on
    // the read-only one.
    std::vector<std::string> namesLeft;
};

// Takes over the whole fixture, so the start page has loaded from an ordinary folder before the
// test body makes Downloads unwritable.
class UnwritableDownloadsTest : public WebEngineTest,
                                public ::testing::WithParamInterface<UnwritableDownloadsCase> {};

TEST_P(UnwritableDownloadsTest, EverySaveFailsClearlyAndNothingIsLeftUnderItsName) {
    // Set up over the folder SetUp has just made, and held by a local so that it lasts for the
    // body and is gone before TearDown.
    const test::SmallFilesystem folder(downloads_, GetParam().state);
    // Where such a filesystem cannot be mounted the case is skipped with the reason, as the saves
    // would simply succeed.
    if (!folder.mounted()) GTEST_SKIP() << folder.whyNot();
    const std::string reason = GetParam().reason;

    click(*primary_, "docx-link");
    ASSERT_TRUE(waitUntil([&] { return primary_->downloadToast().isPresented(); }));
    // The wording for a failed engine download is left open; it must only not claim success or
    // offer buttons for a file that is not there.
    EXPECT_NE(primary_->downloadToast().text(), "Saved report.docx");
    EXPECT_FALSE(primary_->downloadToast().offersFileButtons());
    settle();
    EXPECT_EQ(fileNames(downloads_), GetParam().namesLeft);

    // The wait below looks for a visible toast, and the old one would satisfy it at once.
    primary_->downloadToast().dismiss();
    click(*primary_, "blob-export-button");
    ASSERT_TRUE(waitUntil([&] { return primary_->downloadToast().isPresented(); }));
    EXPECT_EQ(primary_->downloadToast().text().raw(), "Could not save client-list.csv: " + reason);
    EXPECT_FALSE(primary_->downloadToast().offersFileButtons());

    // The writer reports failure by returning the error text, so the bare reason is expected,
    // without the "Could not save" the toast puts in front.
    EXPECT_EQ(
        AtomicTextFileWriter::write(downloads_ / "Pension review.vtt", std::string(64 * 1024, 'w')),
        reason);
    EXPECT_EQ(fileNames(downloads_), GetParam().namesLeft);
    EXPECT_EQ(pagePath(*primary_), "/");
}

// Runs the test once on a full folder and once on a read-only one, each with its own fixture.
INSTANTIATE_TEST_SUITE_P(
    FullOrReadOnly, UnwritableDownloadsTest,
    ::testing::Values(UnwritableDownloadsCase{test::SmallFilesystem::State::full,
                                              "No space left on device",
                                              {test::SmallFilesystem::fillerName}},
                      UnwritableDownloadsCase{
                          test::SmallFilesystem::State::readOnly, "Read-only file system", {}}));

// One click and what must come of it. The expected size is looked at only when a pop-up is
// expected, so tab rows leave it empty.
struct NewWindowCase {
    const char* elementId;
    bool openLinksInTabs;
    bool expectPopup;
    PopupSize expectedSize;
    const char* expectedPath;
};

TEST_F(WebEngineTest, NewWindowsBecomeTabsOrPopupsOfTheRightSize) {
    // The same blank-link becomes a tab with the setting on and a 1280 by 840 pop-up with it off,
    // the size used when the page names none. A window the page sizes itself stays a 900 by 700
    // pop-up even with tabs on, also for a foreign address.
    const std::vector<NewWindowCase> cases{
        {"blank-link", true, false, {}, "/pages/second.html"},
        {"blank-link", false, true, {1280, 840}, "/pages/second.html"},
        {"open-window-button", true, false, {}, "/pages/second.html"},
        {"open-sized-window-button", true, true, {900, 700}, "/pages/second.html"},
        {"open-foreign-sized-button", true, true, {900, 700}, "/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elementId + std::string(c.openLinksInTabs ? " with tabs" : " without tabs"));
        // Changed while the window is open: the controller was built on this settings object, so
        // the next click has to follow the new value.
        settings_.setOpenLinksInTabs(c.openLinksInTabs);
        // Windows of earlier rows stay in the list, so each row waits for exactly one more.
        const std::size_t before = appDelegate_->opened.size();
        click(*primary_, c.elementId);
        ASSERT_TRUE(waitUntil([&] { return appDelegate_->opened.size() == before + 1; }));
        const auto& opened = appDelegate_->opened.back();
        EXPECT_EQ(opened.isPopup, c.expectPopup);
        if (c.expectPopup) {
            EXPECT_EQ(opened.size.width, c.expectedSize.width);
            EXPECT_EQ(opened.size.height, c.expectedSize.height);
        }
        // The engine loads the page's request into the view it asked for.
        EXPECT_TRUE(waitUntil([&] { return pagePath(*opened.window) == c.expectedPath; }))
            << pagePath(*opened.window);
    }
    EXPECT_TRUE(external_.empty());
}

TEST_F(WebEngineTest, UnsizedForeignAndMailWindowsOpenNothingHere) {
    // Compared again at the end, because the shared log already holds foreign requests when this
    // case follows others.
    const long foreignAsked = foreignSiteRequests();
    click(*primary_, "foreign-blank-link");
    click(*primary_, "mailto-blank-link");
    ASSERT_TRUE(waitUntil([&] { return external_.size() == 2; }));
    // The two requests race through the engine; either may arrive first.
    std::sort(external_.begin(), external_.end());
    // After sorting, the web address comes before the mail address whichever arrived first.
    EXPECT_EQ(external_, (std::vector<std::string>{url("/", test::foreignHost).text(),
                                                   "mailto:adviser@example.com"}));
    settle();
    EXPECT_TRUE(appDelegate_->opened.empty());
    // Fetched here first, a one-time sign-in or confirmation link would be used up before
    // the browser got it.
    EXPECT_EQ(foreignSiteRequests(), foreignAsked);
}

TEST_F(WebEngineTest, SignInPopupClosedByItsPageClosesItsWindow) {
    click(*primary_, "idp-popup-button");
    ASSERT_TRUE(waitUntil([&] { return appDelegate_->opened.size() == 1; }));
    // Stays valid only while no further window is opened, since the list may move its entries when
    // it grows.
    const auto& popup = appDelegate_->opened.front();
    EXPECT_TRUE(popup.isPopup);
    EXPECT_EQ(popup.size.width, 620);
    EXPECT_EQ(popup.size.height, 760);
    // The provider's page closes itself about two seconds after it loads.
    ASSERT_TRUE(waitUntil([&] { return !appDelegate_->closed.empty(); }));
    // The closed window must be the pop-up itself; its record still holds the controller, so the
    // address cannot have been given to another object.
    EXPECT_EQ(appDelegate_->closed.front(), popup.window.get());
    // The page closing its own window must not take its opener along.
    EXPECT_TRUE(primary_->window() && primary_->window()->get_visible());
}

// The visible message dialog the page opened, if any.
AdwMessageDialog* openDialog() {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels); ++i) {
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(toplevels, i));
        // The list hands out a reference that is given back at once; GTK keeps top-level windows
        // alive itself until they are destroyed, so the pointer can still be used here.
        g_object_unref(window);
        if (ADW_IS_MESSAGE_DIALOG(window) && gtk_widget_get_visible(window))
            return ADW_MESSAGE_DIALOG(window);
    }
    return nullptr;
}

// The typed text is nullopt for dialogs without a field, which differs from typing nothing. The
// response is the id of the button pressed, and the expected text is JSON, as pageText returns it.
struct DialogCase {
    const char* button;
    std::optional<std::string> typed;
    const char* response;
    const char* expected;
};

TEST_F(WebEngineTest, ScriptDialogsAreAnsweredAsTheUserChose) {
    // The prompt rows tell an accepted empty text, which yields "", from a cancelled prompt, which
    // yields null even though Alex was typed.
    const std::vector<DialogCase> cases{
        {"alert-button", std::nullopt, "ok", "\"alert closed\""},
        {"confirm-button", std::nullopt, "cancel", "\"confirm: false\""},
        {"confirm-button", std::nullopt, "ok", "\"confirm: true\""},
        {"prompt-button", "", "ok", "\"prompt: \\\"\\\"\""},
        {"prompt-button", "Alex", "ok", "\"prompt: \\\"Alex\\\"\""},
        {"prompt-button", "Alex", "cancel", "\"prompt: null\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " answered " + c.response);
        // The page's script stands still until its dialog is answered, so the click is not waited
        // for; the dialog appearing is the sign that it worked.
        click(*primary_, c.button);
        AdwMessageDialog* dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (dialog = openDialog()) != nullptr; }));
        EXPECT_STREQ(adw_message_dialog_get_heading(dialog), "Quendra");
        if (c.typed) {
            GtkWidget* field = adw_message_dialog_get_extra_child(dialog);
            ASSERT_NE(field, nullptr);
            // The field starts with the page's suggestion. Since it is replaced before answering,
            // an empty result shows that the user's text counts and not the default.
            EXPECT_STREQ(gtk_editable_get_text(GTK_EDITABLE(field)), "Sam");
            gtk_editable_set_text(GTK_EDITABLE(field), c.typed->c_str());
        }
        adw_message_dialog_response(dialog, c.response);
        // Sending a response does not by itself remove the dialog; left in place, openDialog could
        // find it again in the next round.
        gtk_window_destroy(GTK_WINDOW(dialog));
        EXPECT_TRUE(waitUntil([&] { return pageText(*primary_, "dialog-result") == c.expected; }))
            << pageText(*primary_, "dialog-result");
    }
}

TEST_F(WebEngineTest, FailureBeforeTheFirstLoadShowsTheOfflineScreen) {
    // A port nothing listens on any more: the connection is refused.
    auto unreachable =
        openPrimary(*Url::parse("http://127.0.0.1:" + std::to_string(closedPort()) + "/"));
    // The start page loaded without trouble, so the count is still zero before this window fails.
    ASSERT_TRUE(waitUntil([&] { return offlineShown_ > 0; }));
    EXPECT_FALSE(unreachable->webViewDelegate().hasCompletedInitialLoad());
    // TearDown closes only the first window and those the delegate opened, so this one has to
    // leave the group here, before its last reference goes.
    unreachable->close();
    settle();
}

}  // namespace
}  // namespace quendra

// The order matters: home and folders are set before the toolkits start, because GLib looks up the
// user directories once and then keeps them. The cases run last, since they expect GTK, its C++
// wrappers and libadwaita to be ready.
int main(int argc, char** argv) {
    // The engine and the Downloads folder live in a home of the test's own.
    gchar* home = g_dir_make_tmp("quendra-engine-home-XXXXXX", nullptr);
    // Copied so the GLib string can be freed at once; the path is needed again for the clean-up at
    // the end.
    const std::string root = home;
    g_free(home);
    g_setenv("HOME", root.c_str(), TRUE);
    // These would take precedence over HOME if they were already set outside, so each is pointed
    // at a folder of its own under the new home.
    for (const char* variable :
         {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const std::string folder = root + "/" + variable;
        g_mkdir_with_parents(folder.c_str(), 0700);
        g_setenv(variable, folder.c_str(), TRUE);
    }
    // Without a compositor under Xvfb the engine paints nothing otherwise.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
    ::testing::InitGoogleTest(&argc, argv);
    gtk_init();
    // The C++ wrappers, which an application object would otherwise set up.
    Gtk::init_gtkmm_internals();
    adw_init();
    const int result = RUN_ALL_TESTS();
    std::error_code ignored;
    // A clean-up that fails is ignored, so it cannot change the result of the tests.
    std::filesystem::remove_all(root, ignored);
    return result;
}
