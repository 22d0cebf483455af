// The lock, unlock and Quick Sign-In flows of the real application controller, in the real
// browser engine on the demo web application, with a real GNOME Keyring on a private
// session bus and a stand-in polkit authority answering the user check. Each case runs in
// a process of its own (see tests/CMakeLists.txt): the application owns its name on the bus.
#include <gtest/gtest.h>
#include <gtkmm.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <thread>

#include "app/application/app_delegate.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/desktop_words.hpp"
#include "support/command_line.hpp"
#include "support/default_keyring_lock.hpp"
#include "support/demo_server_process.hpp"
#include "support/fake_dbus_service.hpp"
#include "support/http_client.hpp"
#include "support/main_context.hpp"
#include "support/polkit_authority_interface.hpp"

namespace quendra {
namespace {

using namespace std::chrono_literals;
using test::appHost;

constexpr const char* adviserEmail = "adviser@quendra.test";

std::string busAddress() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address ? address : "";
}

// What the stand-in authority answers, and what it was asked. Read and written from its
// own thread, so every field is atomic.
struct Authority {
    enum class Reply { authorized, dismissed, refused };
    std::atomic<Reply> reply{Reply::authorized};
    // As the desktop's agent does: a window of its own, which the window manager focuses;
    // the answer comes once the Adviser closes it.
    std::atomic<bool> showsWindow{false};
    std::atomic<int> checks{0};
    std::mutex mutex;
    std::string lastAction;
};

constexpr const char* agentWindowTitle = "Authenticate";
const std::string agentWindowCommand =
    std::string("xmessage -title ") + agentWindowTitle + " -default okay 'Authentication is needed'";

// The title of the window that has the focus, as the window manager says.
std::string activeWindowTitle() {
    gchar* output = nullptr;
    int status = -1;
    if (!g_spawn_command_line_sync("xdotool getactivewindow getwindowname", &output, nullptr,
                                   &status, nullptr)) {
        return "";
    }
    std::string title = output ? output : "";
    g_free(output);
    while (!title.empty() && title.back() == '\n') title.pop_back();
    return title;
}

// Where the window manager put a window, by its title: its centre on the screen.
std::optional<std::pair<int, int>> windowCentre(const std::string& title) {
    gchar* output = nullptr;
    int status = -1;
    const std::string command = "xdotool search --name '^" + title + "$' getwindowgeometry --shell";
    if (!g_spawn_command_line_sync(command.c_str(), &output, nullptr, &status, nullptr)) {
        return std::nullopt;
    }
    std::map<std::string, int> values;
    std::istringstream lines(output ? output : "");
    g_free(output);
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals != std::string::npos && line.substr(0, equals) != "WINDOW")
            values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    }
    if (values.size() < 4) return std::nullopt;
    return std::pair{values["X"] + values["WIDTH"] / 2, values["Y"] + values["HEIGHT"] / 2};
}

class SessionSecurityFlows : public ::testing::Test {
  protected:
    // Without a polkit authority on the bus the app asks for the password itself.
    explicit SessionSecurityFlows(bool withAuthority = true) : withAuthority_(withAuthority) {}

    void SetUp() override {
        ASSERT_FALSE(busAddress().empty()) << "run under with_private_session_bus.sh --keyring";
        ASSERT_GT(server.port(), 0) << server.firstLine();
        if (withAuthority_) startAuthority();
        auto services = AppDelegate::Services::standard();
        services.authentication.busAddress = busAddress();
        app = std::make_shared<AppDelegate>(services);
        ASSERT_TRUE(
            g_application_register(G_APPLICATION(app->application()->gobj()), nullptr, nullptr));
    }

    void startAuthority() {
        fakeAuthority = std::make_unique<testing::FakeDbusService>(
            busAddress(), "org.freedesktop.PolicyKit1", testing::polkitAuthorityXml,
            std::vector<std::string>{"/org/freedesktop/PolicyKit1/Authority"},
            [this](const std::string&, const std::string&, GVariant* parameters, GError**) {
                const char* action = nullptr;
                g_variant_get(parameters, "(@(sa{sv})&s@a{ss}u&s)", nullptr, &action, nullptr,
                              nullptr, nullptr);
                {
                    std::lock_guard lock(authority.mutex);
                    authority.lastAction = action;
                }
                ++authority.checks;
                if (authority.showsWindow) {
                    // As on a desktop, the prompt comes over the app's window, not before it:
                    // a loaded display may map the window after the prompt is asked for.
                    for (int wait = 0; wait < 200 && activeWindowTitle().find("Quendra demo") ==
                                                         std::string::npos;
                         ++wait) {
                        g_usleep(50000);
                    }
                    test::runCommandLine(agentWindowCommand);
                }
                const auto reply = authority.reply.load();
                GVariantBuilder details;
                g_variant_builder_init(&details, G_VARIANT_TYPE("a{ss}"));
                if (reply == Authority::Reply::dismissed) {
                    g_variant_builder_add(&details, "{ss}", "polkit.dismissed", "true");
                }
                return g_variant_new("((bba{ss}))", reply == Authority::Reply::authorized, FALSE,
                                     &details);
            });
    }

    void TearDown() override {
        // A prompt left open by a failed case would hold the authority's answer for good.
        // Only this case's own: other cases run beside it, each with its prompt.
        test::runCommandLine("pkill -x -P " + std::to_string(getpid()) + " xmessage");
        if (app) {
            for (const auto& window : std::vector(app->windowControllers())) window->close();
            runFor(200ms);
        }
    }

    std::string url(const std::string& path) const { return server.url(appHost, path); }

    // Runs the main loop until `done` holds; false after 30 seconds.
    template <class Condition>
    bool runUntil(Condition done) {
        return test::runMainContextUntil(done, 60s);
    }
    void runFor(std::chrono::milliseconds span) {
        const auto end = std::chrono::steady_clock::now() + span;
        runUntil([&] { return std::chrono::steady_clock::now() >= end; });
    }

    std::shared_ptr<BrowserWindowController> primary() const {
        return app->windowControllers().front();
    }
    const WebAuthSnapshot& snapshot() { return app->sessionLock().lockCoordinator().lastSnapshot(); }
    std::string pathOf(BrowserWindowController& window) {
        const auto current = window.currentURL();
        return current ? current->path() : "";
    }

    // Runs a script in the window's page and answers its result as JSON text.
    std::string evaluate(BrowserWindowController& window, const std::string& script) {
        return evaluate(window.webView(), script);
    }
    std::string evaluate(WebEngineView& view, const std::string& script) {
        std::optional<ScriptResult> result;
        view.evaluateJavaScript(script, [&](ScriptResult r) { result = std::move(r); });
        EXPECT_TRUE(runUntil([&] { return result.has_value(); }));
        return result && result->valueJSON ? *result->valueJSON : "";
    }

    // Types the login into the demo's form and submits it, as the Adviser would.
    void typeLogin(WebEngineView& view) {
        const std::string password = QUENDRA_DEMO_ADVISER_PASSWORD;
        evaluate(view, "document.getElementById('login-email').value = '" +
                           std::string(adviserEmail) +
                           "';"
                           "document.getElementById('login-password').value = " +
                           nlohmann::json(password).dump() +
                           ";"
                           "document.getElementById('login-form').requestSubmit(); true");
    }
    void signInByHand(BrowserWindowController& window) {
        ASSERT_TRUE(
            runUntil([&] { return snapshot().isOnLoginRoute() && !window.webView().isLoading(); }));
        typeLogin(window.webView());
        ASSERT_TRUE(runUntil(
            [&] { return snapshot().isAuthenticated() && pathOf(window) == "/dashboard"; }));
    }
    // Signs in within the app's website data before the app opens any window, as a
    // session left signed in by an earlier run.
    void signInBeforeLaunch() {
        Gtk::Window window;
        WebEngineView view(WebViewConfiguration::makeDefault());
        window.set_child(view.widget());
        window.present();
        view.load(*Url::parse(url("/login")));
        ASSERT_TRUE(runUntil([&] { return !view.isLoading() && view.url(); }));
        typeLogin(view);
        ASSERT_TRUE(runUntil(
            [&] { return view.url() && view.url()->path() == "/dashboard" && !view.isLoading(); }));
        window.unset_child();
    }

    void press(Gtk::Button& button) {
        ASSERT_TRUE(button.is_sensitive());
        // As a click does; activating would click only after its press animation.
        g_signal_emit_by_name(button.gobj(), "clicked");
    }

    // Launches on the dashboard of a session signed in earlier, so the launch lock is up
    // and the user check follows.
    BrowserWindowController& launchLocked() {
        signInBeforeLaunch();
        app->settings().setLastKnownUserEmail(adviserEmail);
        app->settings().setLastKnownUserName("Alex Adviser");
        app->launch(*Url::parse(url("/dashboard")));
        EXPECT_TRUE(runUntil([&] { return snapshot().isAuthenticated(); }));
        return *primary();
    }
    // The focus is back on `window` and the app has taken note of where it is.
    bool hasSettledOn(BrowserWindowController& window) {
        return window.window()->is_active() && app->isActive() && app->isActivitySettled();
    }

    const bool withAuthority_;
    test::DemoServerProcess server;
    Authority authority;
    std::unique_ptr<testing::FakeDbusService> fakeAuthority;
    std::shared_ptr<AppDelegate> app;
};

TEST_F(SessionSecurityFlows, ATypedLoginIsOfferedKeptInTheKeyringAndFilledAfterTheSessionEnds) {
    app->launch(*Url::parse(url("/login")));
    BrowserWindowController& window = *primary();
    ASSERT_TRUE(runUntil([&] { return snapshot().isOnLoginRoute(); }));
    EXPECT_FALSE(window.isQuickSignInButtonVisible()) << "no login saved yet";

    signInByHand(window);
    ASSERT_TRUE(runUntil([&] { return window.isQuickSignInOfferShown(); }));
    // No finger is enrolled on this bus: the desktop will ask for the password.
    const std::string password(DesktopWords::password);
    EXPECT_EQ(window.offerBanner().titleText().raw(), "Enable " + password + " Quick Sign-In?");
    EXPECT_EQ(window.offerBanner().detailText().raw(),
              "Save adviser@quendra.test in " + std::string(DesktopWords::keyring) + " so " +
                  std::string(DesktopWords::passwordCheck) +
                  " fills your sign-in automatically after timeouts.");
    EXPECT_TRUE(window.offerBanner().showsNeverButton());

    press(window.offerBanner().enableButton());
    EXPECT_FALSE(window.isQuickSignInOfferShown());
    EXPECT_TRUE(window.downloadToast().isPresented());
    EXPECT_EQ(window.downloadToast().text().raw(), password + " Quick Sign-In enabled");
    EXPECT_EQ(app->sessionLock().credentialStore().savedEmail(), adviserEmail);
    const auto loaded = app->sessionLock().credentialStore().load();
    const auto* stored = std::get_if<std::optional<StoredCredentials>>(&loaded);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->password, QUENDRA_DEMO_ADVISER_PASSWORD);

    // The server drops the session; the page signs out by itself and lands on the login
    // page, where the saved login is offered after the user check and signs in again.
    test::HttpClient http;
    http.fetch(url("/__demo/expire-tokens"), "POST");
    window.reloadPage(false);
    ASSERT_TRUE(
        runUntil([&] { return snapshot().isOnLoginRoute() && !snapshot().isAuthenticated(); }));
    EXPECT_EQ(snapshot().logoutReason(), "session_expired");
    EXPECT_TRUE(window.isQuickSignInButtonVisible());
    ASSERT_TRUE(runUntil([&] {
        return snapshot().isAuthenticated() && pathOf(window) == "/dashboard";
    })) << "the automatic prompt never signed in";
    EXPECT_EQ(authority.checks.load(), 1);
    {
        std::lock_guard lock(authority.mutex);
        EXPECT_EQ(authority.lastAction, std::string(AppConfig::bundleIdentifier()) + ".sign-in")
            << "filling the login has a prompt of its own";
    }
    EXPECT_FALSE(window.isQuickSignInButtonVisible());
    runFor(300ms);
    EXPECT_FALSE(window.isQuickSignInOfferShown()) << "the filled login is the saved one";

    // The password lives in the keyring only, never in the preferences.
    const auto configDir = std::filesystem::path(std::getenv("XDG_CONFIG_HOME"));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(configDir)) {
        if (!entry.is_regular_file()) continue;
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        EXPECT_EQ(text.str().find(QUENDRA_DEMO_ADVISER_PASSWORD), std::string::npos)
            << entry.path();
    }
}

TEST_F(SessionSecurityFlows, AKnownUserLaunchesLockedAndTheUserCheckUnlocks) {
    signInBeforeLaunch();
    app->settings().setLastKnownUserEmail(adviserEmail);
    app->settings().setLastKnownUserName("Alex Adviser");
    // The page starts loading before the launch decides on the lock; the window must still
    // come on screen already covered.
    std::optional<bool> coveredWhenShown;
    app->application()->signal_window_added().connect([&](Gtk::Window* added) {
        added->signal_map().connect([&] {
            if (!coveredWhenShown) coveredWhenShown = primary()->isLockOverlayShown();
        });
    });
    app->launch(*Url::parse(url("/dashboard")));
    BrowserWindowController& window = *primary();
    EXPECT_TRUE(window.isLockOverlayShown()) << "born locked, before the page says anything";
    ASSERT_TRUE(runUntil([&] { return coveredWhenShown.has_value(); }));
    EXPECT_TRUE(*coveredWhenShown);
    const auto copyLink = app->application()->lookup_action("copy-link");
    ASSERT_TRUE(copyLink);
    EXPECT_FALSE(copyLink->get_enabled()) << "the page's address is not handed out while locked";
    EXPECT_EQ(window.lockOverlay().unlockTitle().raw(),
              "Unlock with " + std::string(DesktopWords::password));
    EXPECT_EQ(window.lockOverlay().userLine(), "Alex Adviser (adviser@quendra.test)");

    // The signed-in page keeps the lock; the user check that follows the launch lifts it.
    ASSERT_TRUE(runUntil([&] { return !app->sessionLock().lockCoordinator().isLocked(); }));
    EXPECT_EQ(authority.checks.load(), 1);
    ASSERT_TRUE(runUntil([&] { return snapshot().isAuthenticated(); }));
    EXPECT_FALSE(app->sessionLock().lockCoordinator().isLocked());
    ASSERT_TRUE(runUntil([&] { return !window.isLockOverlayShown(); })) << "the cover fades away";
    EXPECT_TRUE(window.webView().widget().is_sensitive());
    EXPECT_TRUE(copyLink->get_enabled());
}

TEST_F(SessionSecurityFlows, LockNowCoversEveryWindowAndSigningOutFromTheLockScreenOpensTheLogin) {
    app->launch(*Url::parse(url("/login")));
    BrowserWindowController& first = *primary();
    signInByHand(first);
    ASSERT_TRUE(runUntil([&] { return first.isQuickSignInOfferShown(); }));
    press(first.offerBanner().notNowButton());
    auto second = app->browserWindowOpenNewTab(first, *Url::parse(url("/dashboard")), nullptr);
    ASSERT_TRUE(runUntil(
        [&] { return pathOf(*second) == "/dashboard" && !second->webView().isLoading(); }));

    authority.reply = Authority::Reply::dismissed;
    app->application()->activate_action("lockNow");
    for (auto* window : {&first, second.get()}) {
        EXPECT_TRUE(window->isLockOverlayShown());
        EXPECT_EQ(window->lockOverlay().userLine(), "Sam Lind (adviser@quendra.test)");
    }

    // One prompt serves every window; the cover's button is dead while it is up.
    press(second->lockOverlay().unlockButton());
    EXPECT_TRUE(first.lockOverlay().isBusy());
    EXPECT_FALSE(second->lockOverlay().unlockButton().is_sensitive());
    app->browserWindowDidRequestUnlock(first);
    ASSERT_TRUE(runUntil([&] { return !app->sessionLock().isPromptingBiometrics(); }));
    EXPECT_EQ(authority.checks.load(), 1);
    for (auto* window : {&first, second.get()}) {
        EXPECT_EQ(window->lockOverlay().statusText(),
                  "Unlock cancelled. Click the button above to try again.");
        EXPECT_FALSE(window->lockOverlay().statusIsError());
        EXPECT_TRUE(window->isLockOverlayShown());
    }

    authority.reply = Authority::Reply::refused;
    press(first.lockOverlay().unlockButton());
    ASSERT_TRUE(
        runUntil([&] { return authority.checks.load() == 2 && !app->sessionLock().isPromptingBiometrics(); }));
    EXPECT_EQ(second->lockOverlay().statusText(), "Authentication failed.");
    EXPECT_TRUE(second->lockOverlay().statusIsError());
    EXPECT_TRUE(app->sessionLock().lockCoordinator().isLocked());

    press(second->lockOverlay().signOutButton());
    EXPECT_FALSE(app->sessionLock().lockCoordinator().isLocked());
    for (auto* window : {&first, second.get()}) {
        ASSERT_TRUE(
            runUntil([&] { return pathOf(*window) == "/login" && !window->isLockOverlayShown(); }));
        EXPECT_EQ(
            evaluate(*window,
                     "localStorage.getItem('auth-storage') === null || "
                     "!JSON.parse(localStorage.getItem('auth-storage')).state.isAuthenticated"),
            "true");
    }
    ASSERT_TRUE(
        runUntil([&] { return snapshot().isOnLoginRoute() && !snapshot().isAuthenticated(); }));
    EXPECT_EQ(authority.checks.load(), 2) << "signing out needs no user check";
}

TEST_F(SessionSecurityFlows, ANewPasswordIsOfferedAsAnUpdateAndAFillAwayFromTheLoginIsRefused) {
    ASSERT_EQ(app->sessionLock().credentialStore().save(adviserEmail, "an older password"), std::nullopt);
    app->settings().setAutoPromptQuickSignIn(false);
    app->launch(*Url::parse(url("/login")));
    BrowserWindowController& window = *primary();
    ASSERT_TRUE(runUntil([&] { return snapshot().isOnLoginRoute(); }));
    EXPECT_TRUE(window.isQuickSignInButtonVisible());
    ASSERT_NE(window.quickSignInButton(), nullptr);
    EXPECT_TRUE(window.quickSignInButton()->get_visible());
    // Named by what the desktop will ask for: no finger is enrolled on this bus.
    EXPECT_EQ(static_cast<QDPillButton*>(window.quickSignInButton())->labelText.raw(),
              std::string(DesktopWords::password) + " Sign-In");
    EXPECT_EQ(window.quickSignInButton()->get_tooltip_text().raw(),
              "Fill and sign in using " + std::string(DesktopWords::passwordCheck) + " and " +
                  std::string(DesktopWords::keyring));

    signInByHand(window);
    ASSERT_TRUE(runUntil([&] { return window.isQuickSignInOfferShown(); }));
    EXPECT_EQ(window.offerBanner().titleText().raw(),
              "Update saved " + std::string(DesktopWords::password) + " login?");
    EXPECT_FALSE(window.offerBanner().showsNeverButton());
    press(window.offerBanner().enableButton());
    const auto loaded = app->sessionLock().credentialStore().load();
    const auto* stored = std::get_if<std::optional<StoredCredentials>>(&loaded);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ((*stored)->password, QUENDRA_DEMO_ADVISER_PASSWORD);
    EXPECT_EQ(authority.checks.load(), 0) << "nothing prompted on the way";

    // Signed in on the dashboard: the saved login is not handed to a page that is not
    // the login page, and the Adviser is told.
    app->sessionLock().runQuickSignIn(window, false);
    EXPECT_TRUE(app->sessionLock().isPromptingBiometrics());
    ASSERT_TRUE(runUntil([&] { return window.downloadToast().isPresented(); }));
    ASSERT_TRUE(runUntil([&] {
        return window.downloadToast().text() ==
               "Couldn't find the sign-in fields. Please enter your details manually.";
    }));
    EXPECT_TRUE(app->sessionLock().lockCoordinator().autoFillFailedThisLoginVisit());
    EXPECT_EQ(pathOf(window), "/dashboard");
}

TEST_F(SessionSecurityFlows, ALockedKeyringIsNamedWhenTheSavedLoginIsFilledOrReplaced) {
    ASSERT_EQ(app->sessionLock().credentialStore().save(adviserEmail, "an older password"), std::nullopt);
    test::lockDefaultKeyring();
    app->settings().setAutoPromptQuickSignIn(false);
    app->launch(*Url::parse(url("/login")));
    BrowserWindowController& window = *primary();
    ASSERT_TRUE(runUntil([&] { return snapshot().isOnLoginRoute(); }));
    // The e-mail is no secret and stays readable, so the button is there.
    EXPECT_TRUE(window.isQuickSignInButtonVisible());

    const Glib::ustring locked = std::string(DesktopWords::keyringShort) +
                                 " error: The keyring holding the saved login is locked.";
    app->sessionLock().runQuickSignIn(window, false);
    ASSERT_TRUE(runUntil([&] { return window.downloadToast().isPresented(); }));
    EXPECT_EQ(window.downloadToast().text(), locked);
    EXPECT_EQ(authority.checks.load(), 1);
    EXPECT_EQ(evaluate(window, "document.getElementById('login-password').value"), "\"\"")
        << "nothing was filled";

    signInByHand(window);
    ASSERT_TRUE(runUntil([&] { return window.isQuickSignInOfferShown(); }));
    window.downloadToast().dismiss();
    press(window.offerBanner().enableButton());
    ASSERT_TRUE(runUntil([&] { return window.downloadToast().isPresented(); }));
    EXPECT_EQ(window.downloadToast().text(), locked);
    EXPECT_EQ(app->sessionLock().credentialStore().savedEmail(), adviserEmail) << "the saved login is untouched";
}

TEST_F(SessionSecurityFlows, WithoutASecretServiceSavingATypedLoginSaysWhy) {
    app->launch(*Url::parse(url("/login")));
    BrowserWindowController& window = *primary();
    ASSERT_TRUE(runUntil([&] { return snapshot().isOnLoginRoute(); }));
    EXPECT_FALSE(window.isQuickSignInButtonVisible());

    signInByHand(window);
    ASSERT_TRUE(runUntil([&] { return window.isQuickSignInOfferShown(); }));
    press(window.offerBanner().enableButton());
    ASSERT_TRUE(runUntil([&] { return window.downloadToast().isPresented(); }));
    EXPECT_TRUE(window.downloadToast().text().raw().starts_with(
        std::string(DesktopWords::keyringShort) + " error: No secret service is available. "))
        << window.downloadToast().text();
    EXPECT_NE(window.downloadToast().text().raw(),
              std::string(DesktopWords::password) + " Quick Sign-In enabled");
    EXPECT_FALSE(app->sessionLock().credentialStore().hasCredentials());

    // Asked for the saved login anyway (the menu's command), the Adviser hears there is none.
    window.downloadToast().dismiss();
    app->sessionLock().runQuickSignIn(window, false);
    ASSERT_TRUE(runUntil([&] { return window.downloadToast().isPresented(); }));
    EXPECT_EQ(window.downloadToast().text().raw(), "No saved login found in " +
                                                       std::string(DesktopWords::keyring) +
                                                       ". Set one up in Settings.");
    EXPECT_EQ(authority.checks.load(), 0);
}

// Under a window manager, which focuses every new window as desktops do.
TEST_F(SessionSecurityFlows, TheDesktopsPromptTakingTheFocusIsNotLeavingTheApp) {
    authority.showsWindow = true;
    authority.reply = Authority::Reply::dismissed;
    BrowserWindowController& window = launchLocked();
    ASSERT_TRUE(runUntil([] { return activeWindowTitle() == agentWindowTitle; }));
    ASSERT_TRUE(test::runCommandLine("xdotool key Return")) << "the Adviser closes the prompt";

    const Glib::ustring cancelled = "Unlock cancelled. Click the button above to try again.";
    ASSERT_TRUE(runUntil([&] {
        return window.lockOverlay().statusText() == cancelled && hasSettledOn(window);
    })) << "status: " << window.lockOverlay().statusText() << ", asked " << authority.checks.load()
        << ", focus on " << activeWindowTitle() << ", app active " << app->isActive();
    EXPECT_EQ(authority.checks.load(), 1) << "the focus coming back is no new visit";
    EXPECT_TRUE(window.lockOverlay().unlockButton().is_sensitive());
    EXPECT_TRUE(window.lockOverlay().signOutButton().is_sensitive());

    // Another program taking the focus, then the Adviser coming back, is a new visit.
    authority.showsWindow = false;
    authority.reply = Authority::Reply::authorized;
    GPid other = 0;
    const char* otherProgram[] = {"xmessage", "-title", "Another program", "Elsewhere", nullptr};
    ASSERT_TRUE(g_spawn_async(nullptr, const_cast<char**>(otherProgram), nullptr,
                              G_SPAWN_SEARCH_PATH, nullptr, nullptr, &other, nullptr));
    ASSERT_TRUE(runUntil([&] {
        // The Adviser clicks into it, should the window manager not have focused it: a
        // loaded manager may turn down a new window's claim to the focus, and a pager's
        // request too while the window is still being mapped.
        if (app->isActive() && activeWindowTitle() != "Another program") {
            test::runCommandLine("xdotool search --name '^Another program$' windowactivate "
                                 "windowfocus");
        }
        return !app->isActive() && app->isActivitySettled();
    })) << "focus on " << activeWindowTitle() << ", app active " << app->isActive()
        << ", settled " << app->isActivitySettled() << ", window active "
        << window.window()->is_active();
    kill(other, SIGTERM);
    ASSERT_TRUE(runUntil([&] { return !app->sessionLock().lockCoordinator().isLocked(); }));
    EXPECT_EQ(authority.checks.load(), 2);
}

class SessionSecurityFlowsWithoutAgent : public SessionSecurityFlows {
  protected:
    SessionSecurityFlowsWithoutAgent() : SessionSecurityFlows(false) {}
};

TEST_F(SessionSecurityFlowsWithoutAgent, TheAppsOwnPasswordPromptIsNotLeavingTheApp) {
    BrowserWindowController& window = launchLocked();
    const std::string dialogTitle(AppConfig::appName);
    ASSERT_TRUE(runUntil([&] { return activeWindowTitle() == dialogTitle; }));
    ASSERT_TRUE(test::runCommandLine("xdotool key Escape"));

    const Glib::ustring cancelled = "Unlock cancelled. Click the button above to try again.";
    ASSERT_TRUE(runUntil([&] {
        return window.lockOverlay().statusText() == cancelled && hasSettledOn(window);
    })) << "status: " << window.lockOverlay().statusText() << ", focus on " << activeWindowTitle()
        << ", app active " << app->isActive();
    EXPECT_FALSE(app->sessionLock().isPromptingBiometrics()) << "no second prompt";
    EXPECT_TRUE(window.lockOverlay().signOutButton().is_sensitive());
}

TEST_F(SessionSecurityFlowsWithoutAgent, ThePasswordPromptOpensOnItsWindowAndGoesWithASignOut) {
    BrowserWindowController& window = launchLocked();
    const std::string dialogTitle(AppConfig::appName);
    ASSERT_TRUE(runUntil([&] { return activeWindowTitle() == dialogTitle; }));
    const auto dialog = windowCentre(dialogTitle);
    const auto parent = windowCentre(window.window()->get_title());
    ASSERT_TRUE(dialog && parent);
    EXPECT_LE(std::abs(dialog->first - parent->first), 40) << "centred across its window";
    EXPECT_LE(std::abs(dialog->second - parent->second), 120) << "and over it";

    // The cover's way out stays in reach while the prompt is up, and takes the prompt along.
    press(window.lockOverlay().signOutButton());
    ASSERT_TRUE(runUntil([&] { return pathOf(window) == "/login"; }));
    EXPECT_TRUE(runUntil([&] { return !windowCentre(dialogTitle); })) << "the prompt is still up";
    EXPECT_FALSE(app->sessionLock().lockCoordinator().isLocked());
}

}  // namespace
}  // namespace quendra
