/*
 * Reads and operates the app's accessible tree by running a Python script once per question and
 * taking its JSON answer from standard output. Public methods differ only in the command they send
 * and the fields they read back; those about one control go through `askAbout`, the others
 * straight to `ask`. Objects keep just the bus address and home folder, so each answer is a fresh
 * look at the app, and each call blocks until the script has ended.
 */
#include "tests/e2e/assistive_technology.hpp"

#include <glib.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace quendra::test {

AssistiveTechnology::AssistiveTechnology(std::string sessionBusAddress,
                                         std::filesystem::path home)
    : busAddress_(std::move(sessionBusAddress)), home_(std::move(home)) {}

nlohmann::json AssistiveTechnology::ask(const std::vector<std::string>& arguments) const {
    std::vector<std::string> argv{QUENDRA_DEBIAN_PYTHON, QUENDRA_ASSISTIVE_TECHNOLOGY_SCRIPT};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::vector<char*> args;
    // These pointers lead into the strings of `argv`, so `argv` must be complete before this loop
    // and outlive the spawn.
    for (auto& argument : argv) args.push_back(argument.data());
    args.push_back(nullptr);
    // No display: the accessibility bus is the one the session bus names, as for the app.
    const std::string bus = "DBUS_SESSION_BUS_ADDRESS=" + busAddress_;
    const std::string home = "HOME=" + home_.string();
    const std::string runtime = "XDG_RUNTIME_DIR=" + (home_ / "runtime").string();
    // This list replaces the test's own environment entirely, so a variable the script needs has
    // to be added here. It holds bare pointers, which is why the three strings above are named
    // locals.
    std::vector<const char*> environment{bus.c_str(), home.c_str(), runtime.c_str(),
                                         "PATH=/usr/bin:/bin", "LANG=C.UTF-8", nullptr};
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // With no search-path flag, the interpreter has to be given as a path.
    const bool ran = g_spawn_sync(nullptr, args.data(), const_cast<gchar**>(environment.data()),
                                  G_SPAWN_DEFAULT, nullptr, nullptr, &out, &err, &status, &error);
    nlohmann::json answer;
    if (!ran) {
        // Here the program could not be started at all; a script that ran but exited with an error
        // is reported below with its standard error.
        ADD_FAILURE() << "the accessibility client did not run: " << error->message;
        g_error_free(error);
    } else if (!g_spawn_check_wait_status(status, nullptr)) {
        ADD_FAILURE() << "the accessibility client failed: " << (err ? err : "");
    } else {
        // With exceptions off, malformed or empty output gives a discarded value, which the return
        // turns into null.
        answer = nlohmann::json::parse(out ? out : "", nullptr, false);
    }
    g_free(out);
    g_free(err);
    return answer.is_discarded() ? nlohmann::json() : answer;
}

nlohmann::json AssistiveTechnology::askAbout(const std::string& command, pid_t app,
                                             const AccessibleControl& control,
                                             const std::vector<std::string>& more) const {
    // The script takes its arguments by position: command, process, window, role, name, then
    // extras such as the text to type.
    std::vector<std::string> arguments{command, std::to_string(app), control.window,
                                       control.role, control.name};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return ask(arguments);
}

std::vector<std::string> AssistiveTechnology::unnamedControls(pid_t app) const {
    std::vector<std::string> lines;
    // A null answer has no elements, so the loop is skipped and the list stays empty.
    for (const auto& found : ask({"unnamed", std::to_string(app)})) {
        lines.push_back(found.value("window", "") + ": " + found.value("role", "") + " \"" +
                        found.value("name", "") + "\" (described as \"" +
                        found.value("description", "") + "\") at " + found.value("path", ""));
    }
    return lines;
}

std::vector<std::string> AssistiveTechnology::windowTitles(pid_t app) const {
    std::vector<std::string> titles;
    for (const auto& title : ask({"windows", std::to_string(app)})) {
        if (title.is_string()) titles.push_back(title.get<std::string>());
    }
    return titles;
}

bool AssistiveTechnology::has(pid_t app, const AccessibleControl& control) const {
    return askAbout("find", app, control).value("found", false);
}

std::optional<double> AssistiveTechnology::value(pid_t app,
                                                 const AccessibleControl& control) const {
    const auto answer = askAbout("find", app, control);
    // Reading a const object by key needs the key to exist, so a found control must come with
    // "value"; anything but a number there means no reading.
    if (!answer.value("found", false) || !answer["value"].is_number()) return std::nullopt;
    return answer["value"].get<double>();
}

std::optional<AccessibleControl> AssistiveTechnology::focusedControl(pid_t app) const {
    const auto answer = ask({"focused", std::to_string(app)});
    if (!answer.value("found", false)) return std::nullopt;
    return AccessibleControl{answer.value("window", ""), answer.value("role", ""),
                             answer.value("name", "")};
}

bool AssistiveTechnology::isInState(pid_t app, const AccessibleControl& control,
                                    const std::string& state) const {
    const auto answer = askAbout("find", app, control);
    if (!answer.value("found", false)) return false;
    // An answer without states counts as an empty list, hence false.
    const auto states = answer.value("states", nlohmann::json::array());
    return std::find(states.begin(), states.end(), state) != states.end();
}

bool AssistiveTechnology::press(pid_t app, const AccessibleControl& control) const {
    return askAbout("act", app, control).value("found", false);
}

bool AssistiveTechnology::setText(pid_t app, const AccessibleControl& control,
                                  const std::string& text) const {
    // No shell is involved, so spaces and quotes in the text arrive unchanged as one argument.
    return askAbout("type", app, control, {text}).value("found", false);
}

}  // namespace quendra::test
