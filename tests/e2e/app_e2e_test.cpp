/*
 * Runs the real app as a child process against a demo server and a private session bus, and drives
 * it from outside. The constructor starts the bus, a test then calls launchApp(), and from there
 * actions go in over D-Bus while results are read from window titles, action states, the app's
 * error output and the demo server's log. Nearly everything the app does is asynchronous, so the
 * checks poll through waitFor() and eventually(). The files of a run live under home_, which is
 * kept when a test fails.
 */
#include "tests/e2e/app_e2e_test.hpp"

#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "tests/support/http_client.hpp"

namespace quendra::test {
namespace {

using namespace std::chrono_literals;

constexpr const char* appId = QUENDRA_APP_ID;
// Derives the object path from the id by GApplication's rule, under which the app exports its
// actions: an id such as "a.b-c" becomes "/a/b_c".
const std::string objectPath = "/" + [] {
    std::string path = QUENDRA_APP_ID;
    for (char& c : path) {
        if (c == '.') c = '/';
        if (c == '-') c = '_';
    }
    return path;
}();

// A file that cannot be opened gives an empty string, so callers need not check whether it exists
// yet.
std::string fileText(const std::filesystem::path& file) {
    std::ifstream stream(file);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

}  // namespace

// The bus starts here and not in SetUp(), so a derived fixture can replace SetUp() without calling
// this class and still find the bus running.
AppE2eTest::AppE2eTest(std::vector<std::string> demoArguments)
    : demo_(std::move(demoArguments)) {
    startBus();
}

// The app goes first, while its bus is still there, then the test's own connection, and the bus
// last.
AppE2eTest::~AppE2eTest() {
    if (app_) app_->stop();
    if (connection_) {
        g_dbus_connection_close_sync(connection_, nullptr, nullptr);
        g_object_unref(connection_);
    }
    if (bus_) bus_->stop();
}

// Runs before the destructor, so an app that has not ended still has its windows to list.
void AppE2eTest::TearDown() {
    if (!HasFailure()) return;
    home_.keep();
    std::ofstream(home_.path() / "requests.jsonl") << demo_.logText();
    std::cerr << "Evidence kept in " << home_.path()
              << " (requests.jsonl: what the demo server received)\n"
              << "Visible windows:";
    for (const auto& title : shownWindowTitles()) std::cerr << " [" << title << "]";
    std::cerr << "\nApp diagnostics:\n" << fileText(home_.path() / "app.stderr") << "\n";
}

void AppE2eTest::startBus() {
    // With --nofork the daemon stays a direct child that can be stopped later. It prints its
    // address on standard output, which is the line read below.
    bus_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address=1"},
        home_.environment(), home_.path() / "dbus.stderr");
    busAddress_ = bus_->readLine(20s);
    ASSERT_FALSE(busAddress_.empty()) << "the private session bus did not start";
    GError* error = nullptr;
    connection_ = g_dbus_connection_new_for_address_sync(
        busAddress_.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error);
    ASSERT_NE(connection_, nullptr) << error->message;
}

ChildProcess::Environment AppE2eTest::appEnvironment(
    const ChildProcess::Environment& extra) const {
    ChildProcess::Environment environment = home_.environment();
    // merge() and insert() leave existing keys alone, so the home's values win over the display's,
    // and both over the list below. Only the caller's extra values, assigned last, replace what is
    // there.
    environment.merge(displayEnvironment());
    environment.insert({
        {"DBUS_SESSION_BUS_ADDRESS", busAddress_},
        {"QUENDRA_DEMO_PORT", std::to_string(demo_.port())},
        {"QUENDRA_AUTOMATION", "1"},
        {"QUENDRA_DEBUG", "1"},
        {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    });
    for (const auto& [name, value] : extra) environment[name] = value;
    return environment;
}

void AppE2eTest::launchApp(const ChildProcess::Environment& extra,
                           const std::string& firstPageTitle) {
    ASSERT_GT(demo_.port(), 0) << "the demo server did not start: " << demo_.firstLine();
    app_ = std::make_unique<ChildProcess>(std::vector<std::string>{appProgram_.string()},
                                          appEnvironment(extra), home_.path() / "app.stderr");
    ASSERT_TRUE(app_->started());
    // The wait also ends when the app dies, so a crash at start is reported at once and not after
    // the full timeout; the check that follows tells the two apart.
    ASSERT_TRUE(eventually("the start page to finish loading", [&] {
        return !app_->running() || appDiagnosticCount("load-finished") > 0;
    }));
    ASSERT_TRUE(app_->running()) << "the app has ended";
    waitForWindow(firstPageTitle);
}

pid_t AppE2eTest::appPid() const {
    return app_ ? app_->pid() : -1;
}

// Tests the condition before looking at the clock, so it is tried at least once. A slow condition
// can overrun the timeout, as it is never interrupted.
bool AppE2eTest::waitFor(const std::function<bool()>& condition,
                             std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(100ms);
    }
    return true;
}

// Records a failure but does not end the test, and returns the outcome so that a caller can stop
// with ASSERT_TRUE.
bool AppE2eTest::eventually(const std::string& what, const std::function<bool()>& condition,
                                std::chrono::seconds timeout) {
    if (!waitFor(condition, timeout)) {
        ADD_FAILURE() << "Waited in vain for " << what;
        return false;
    }
    return true;
}

// Returns 0 if the window never came; the failure has been recorded by then.
unsigned long AppE2eTest::waitForWindow(const std::string& title) {
    std::optional<unsigned long> window;
    eventually("a window titled \"" + title + "\"", [&] {
        window = shownWindow(title);
        return window.has_value();
    });
    return window.value_or(0);
}

void AppE2eTest::activateAction(const std::string& name, GVariant* parameter) {
    GVariantBuilder parameters;
    // The call takes the parameter as an array of none or one, followed by platform data, which is
    // left empty.
    g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
    if (parameter) g_variant_builder_add(&parameters, "v", parameter);
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, appId, objectPath.c_str(), "org.gtk.Actions", "Activate",
        g_variant_new("(sava{sv})", name.c_str(), &parameters, nullptr), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr, &error);
    if (!reply) {
        ADD_FAILURE() << "action " << name << " failed: " << error->message;
        g_error_free(error);
        return;
    }
    g_variant_unref(reply);
}

// Returns an empty string when the call fails, when the action has no state and when its state is
// not a string. findElement() relies on this to tell that there is no answer yet.
std::string AppE2eTest::actionState(const std::string& name) {
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        connection_, appId, objectPath.c_str(), "org.gtk.Actions", "Describe",
        g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("((bgav))"), G_DBUS_CALL_FLAGS_NONE,
        10000, nullptr, &error);
    if (!reply) {
        ADD_FAILURE() << "cannot read the state of " << name << ": " << error->message;
        g_error_free(error);
        return "";
    }
    std::string state;
    // The reply is unwrapped layer by layer: the description, its third member (an array that is
    // empty for an action without state), the boxed entry and the value. Each step returns a new
    // reference, released below.
    GVariant* described = g_variant_get_child_value(reply, 0);
    GVariant* states = g_variant_get_child_value(described, 2);
    if (g_variant_n_children(states) > 0) {
        GVariant* boxed = g_variant_get_child_value(states, 0);
        GVariant* value = g_variant_get_variant(boxed);
        if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
            state = g_variant_get_string(value, nullptr);
        g_variant_unref(value);
        g_variant_unref(boxed);
    }
    g_variant_unref(states);
    g_variant_unref(described);
    g_variant_unref(reply);
    return state;
}

void AppE2eTest::setPreference(const std::string& key, const nlohmann::json& value) {
    const auto file = home_.path() / ".config" / appId / "settings.json";
    // Parsing without exceptions turns a missing or broken file into a value that is not an
    // object, and the settings then start empty. Otherwise the other keys are kept.
    nlohmann::json settings = nlohmann::json::parse(fileText(file), nullptr, false);
    if (!settings.is_object()) settings = nlohmann::json::object();
    settings[key] = value;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << settings.dump();
}

std::optional<LocatedElement> AppE2eTest::findElement(const std::string& windowTitle,
                                                          const std::string& elementId) {
    LocatedElement element;
    element.window = waitForWindow(windowTitle);
    if (element.window == 0) return std::nullopt;
    // The action only starts the search; the answer arrives as the action's state and is polled
    // for.
    activateAction("automation-locate",
                   g_variant_new("(ss)", windowTitle.c_str(), elementId.c_str()));
    std::string answer;
    if (!eventually("the app to find #" + elementId, [&] {
            answer = actionState("automation-locate");
            return !answer.empty();
        })) {
        return std::nullopt;
    }
    // "<title>|<id>|<x>|<y>|<viewport width>|<text>" or "<title>|<id>|missing"
    const std::string prefix = windowTitle + "|" + elementId + "|";
    int textStart = 0;
    if (answer == prefix + "missing") return std::nullopt;
    // %n stores how many characters were read and is not counted in the result, hence 3. For
    // "12.5|40|800|Save" it gives 12, where the text begins. It stays 0 if the last separator is
    // missing. The text may be empty or contain separators itself.
    if (!answer.starts_with(prefix) ||
        std::sscanf(answer.c_str() + prefix.size(), "%lf|%lf|%d|%n", &element.x, &element.y,
                    &element.viewportWidth, &textStart) != 3 ||
        textStart == 0) {
        ADD_FAILURE() << "unreadable answer about #" << elementId << ": " << answer;
        return std::nullopt;
    }
    element.text = answer.substr(prefix.size() + static_cast<std::size_t>(textStart));
    return element;
}

// Unlike findElement(), which returns nothing for a missing element without complaint, this fails
// the test.
std::optional<LocatedElement> AppE2eTest::locate(const std::string& windowTitle,
                                                     const std::string& elementId) {
    auto element = findElement(windowTitle, elementId);
    if (!element)
        ADD_FAILURE() << "#" << elementId << " is not in the window \"" << windowTitle << "\"";
    return element;
}

std::string AppE2eTest::elementText(const std::string& windowTitle,
                                        const std::string& elementId) {
    const auto element = locate(windowTitle, elementId);
    return element ? element->text : std::string();
}

std::vector<nlohmann::json> AppE2eTest::requestsTo(const std::string& host) const {
    std::vector<nlohmann::json> requests;
    for (const auto& entry : demo_.logEntries()) {
        if (textField(entry, "host") == host) requests.push_back(entry);
    }
    return requests;
}

bool AppE2eTest::received(const std::string& host, const std::string& path) const {
    for (const auto& entry : requestsTo(host)) {
        if (textField(entry, "path") == path) return true;
    }
    return false;
}

// Does not end the test, so one run can report the unnamed controls of several states.
void AppE2eTest::expectEveryControlNamed(const std::string& state) const {
    const auto unnamed = screenReader().unnamedControls(appPid());
    std::ostringstream list;
    for (const auto& line : unnamed) list << "\n  " << line;
    EXPECT_TRUE(unnamed.empty()) << state << ": " << unnamed.size()
                                 << " controls without a name:" << list.str();
}

// Tries the press itself until it succeeds, so a control that appears a little later is still
// pressed.
void AppE2eTest::pressControl(const AccessibleControl& control) const {
    EXPECT_TRUE(eventually("\"" + control.name + "\" to press",
                           [&] { return screenReader().press(appPid(), control); }));
}

void AppE2eTest::setDemoSwitch(const std::string& name, const std::string& value) {
    HttpClient http;
    // Name and value go into the address unencoded, so they must be plain words.
    const auto answer =
        http.fetch(demoUrl(appHost, "/__demo/switch?" + name + "=" + value), "POST");
    ASSERT_EQ(answer.status, 200u) << answer.body;
}

// An answer that is not JSON or lacks the list throws, which ends the test as failed.
nlohmann::json AppE2eTest::uploads() const {
    HttpClient http;
    return nlohmann::json::parse(http.fetch(demoUrl(appHost, "/__demo/uploads")).body)
        .at("uploads");
}

// Counts from the start of the output on each call, and only lines with the app's own prefix, so
// messages from libraries do not match.
int AppE2eTest::appDiagnosticCount(const std::string& text) const {
    std::istringstream lines(fileText(home_.path() / "app.stderr"));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("quendra: ") && line.find(text) != std::string::npos) ++count;
    }
    return count;
}

}  // namespace quendra::test
