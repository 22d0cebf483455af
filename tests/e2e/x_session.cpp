/*
 * Gives tests an X display and drives windows on it by running command line tools, one short-lived
 * process for each step. The constructor settles the display once, by adopting the one in DISPLAY
 * or by starting Xvfb. Every other operation goes through run(), which adds environment() to the
 * caller's variables, so the tools reach the same display. Lookups turn a failed tool into an
 * empty result, while click() and pressKeys() record a test failure. Window ids come from
 * windowTitled() and are handed back to the other methods.
 */
#include "tests/e2e/x_session.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace quendra::test {
namespace {

// xdotool matches names as regular expressions, so the title is escaped and anchored: "Notes (1)"
// becomes "^Notes \(1\)$" and cannot match "My Notes (1)".
std::string exactTitlePattern(const std::string& title) {
    gchar* escaped = g_regex_escape_string(title.c_str(), -1);
    std::string pattern = "^" + std::string(escaped) + "$";
    g_free(escaped);
    return pattern;
}

// Drops the fraction, so 12.9 gives "12"; std::to_string on the double itself would give
// "12.900000".
std::string coordinate(double value) {
    return std::to_string(static_cast<long>(value));
}

}  // namespace

XSession::XSession(const std::filesystem::path& workDir) : workDir_(workDir) {
    // A DISPLAY that is set but empty counts as none. When one is adopted, server_ stays null,
    // which environment() relies on.
    if (const char* display = std::getenv("DISPLAY"); display && *display) {
        display_ = display;
        return;
    }
    const char* path = std::getenv("PATH");
    // With -displayfd 1, Xvfb picks a free display number and writes it to its standard output
    // once it accepts connections. Reading that line therefore both names the display and waits
    // for the server.
    server_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", "1", "-screen", "0", "1920x1200x24",
                                 "-nolisten", "tcp"},
        ChildProcess::Environment{{"PATH", path ? path : "/usr/bin:/bin"}},
        workDir_ / "xvfb.stderr");
    const std::string number = server_->readLine(std::chrono::seconds(20));
    if (number.empty()) {
        ADD_FAILURE() << "Xvfb did not start";
        return;
    }
    display_ = ":" + number;
}

ChildProcess::Environment XSession::environment() const {
    ChildProcess::Environment environment{{"DISPLAY", display_}};
    // The authority file belongs to the adopted display, so it is left out when this session
    // started its own server.
    if (const char* authority = std::getenv("XAUTHORITY"); authority && server_ == nullptr) {
        environment["XAUTHORITY"] = authority;
    }
    return environment;
}

std::optional<std::string> XSession::run(const std::vector<std::string>& argv) const {
    std::vector<std::string> arguments = argv;
    std::vector<char*> args;
    // These pointers lead into the local copy, since the spawn call wants mutable strings;
    // arguments must not change size until the command has run.
    for (auto& argument : arguments) args.push_back(argument.data());
    args.push_back(nullptr);
    gchar** environment = g_get_environ();
    for (const auto& [name, value] : this->environment()) {
        // g_environ_setenv takes over the list and may move it, so its return value has to replace
        // the old pointer.
        environment = g_environ_setenv(environment, name.c_str(), value.c_str(), TRUE);
    }
    gchar* out = nullptr;
    gint status = 0;
    const bool ran =
        g_spawn_sync(workDir_.c_str(), args.data(), environment, G_SPAWN_SEARCH_PATH_FROM_ENVP,
                     nullptr, nullptr, &out, nullptr, &status, nullptr);
    g_strfreev(environment);
    std::optional<std::string> result;
    // The status means something only if the spawn succeeded, hence the order. A non-zero exit
    // gives nullopt, and a success that printed nothing gives an empty string.
    if (ran && g_spawn_check_wait_status(status, nullptr)) result = std::string(out ? out : "");
    g_free(out);
    return result;
}

std::optional<unsigned long> XSession::windowTitled(const std::string& title) const {
    const auto found =
        run({"xdotool", "search", "--onlyvisible", "--name", exactTitlePattern(title)});
    if (!found || found->empty()) return std::nullopt;
    // Ids come one to a line and stoul stops at the first line break, so with several matches the
    // first one is taken.
    return std::stoul(*found);
}

std::vector<std::string> XSession::visibleWindowTitles() const {
    std::vector<std::string> titles;
    const auto found = run({"xdotool", "search", "--onlyvisible", "--name", "."});
    std::istringstream ids(found.value_or(""));
    for (std::string id; std::getline(ids, id);) {
        // Each title needs a process of its own, and a window may close in between; its lookup
        // then fails and it is skipped.
        auto name = run({"xdotool", "getwindowname", id});
        if (name && !name->empty() && name->back() == '\n') name->pop_back();
        if (name && !name->empty()) titles.push_back(*name);
    }
    return titles;
}

std::optional<WindowGeometry> XSession::geometry(unsigned long window) const {
    const auto shell = run({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)});
    if (!shell) return std::nullopt;
    WindowGeometry geometry;
    std::istringstream lines(*shell);
    // The output has lines such as WIDTH=800. Other keys are ignored, and a field whose line is
    // absent stays 0.
    for (std::string line; std::getline(lines, line);) {
        const auto equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X") geometry.x = value;
        if (key == "Y") geometry.y = value;
        if (key == "WIDTH") geometry.width = value;
        if (key == "HEIGHT") geometry.height = value;
    }
    return geometry;
}

void XSession::click(unsigned long window, double x, double y) const {
    const auto done = run({"xdotool", "mousemove", "--sync", "--window", std::to_string(window),
                           coordinate(x), coordinate(y), "click", "1"});
    ASSERT_TRUE(done.has_value()) << "xdotool could not click in window " << window;
}

void XSession::pressKeys(unsigned long window, const std::string& keys) const {
    const auto geometry = this->geometry(window);
    ASSERT_TRUE(geometry.has_value());
    // With no window manager the keyboard follows the pointer and the focus set here.
    const auto done =
        run({"xdotool", "mousemove", "--window", std::to_string(window),
             std::to_string(geometry->width / 2), std::to_string(geometry->height / 2),
             "windowfocus", std::to_string(window), "key", "--clearmodifiers", keys});
    ASSERT_TRUE(done.has_value()) << "xdotool could not type " << keys;
}

std::optional<ScreenStats> XSession::capture(unsigned long window, const std::string& name) const {
    const auto geometry = this->geometry(window);
    if (!geometry) return std::nullopt;
    const std::string file = (workDir_ / (name + ".png")).string();
    if (!run({"import", "-window", "root", file})) return std::nullopt;
    // ImageMagick's geometry form: a window of 800 by 600 at 10, 20 gives "800x600+10+20". The
    // picture is of the root window, so whatever overlaps the window is in the crop too.
    const std::string crop = std::to_string(geometry->width) + "x" +
                             std::to_string(geometry->height) + "+" + std::to_string(geometry->x) +
                             "+" + std::to_string(geometry->y);
    const auto stats = run({"convert", file, "-crop", crop, "+repage", "-format",
                            "%k %[fx:standard_deviation]", "info:"});
    if (!stats) return std::nullopt;
    ScreenStats result;
    std::istringstream values(*stats);
    values >> result.uniqueColours >> result.standardDeviation;
    // The stream is false if either number could not be read, so half-read statistics are not
    // returned.
    return values ? std::optional(result) : std::nullopt;
}

}  // namespace quendra::test
