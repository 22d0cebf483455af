/*
 * Gives a test its own sound server, either a PulseAudio daemon or a set of PipeWire processes, in
 * a temporary folder with virtual devices. Construction starts the server, loads the devices from
 * one command script and then points PULSE_SERVER at it, so clients in this process and its
 * children use it. While it runs, the command line tools play sounds, list recordings and cut them
 * off. Destruction stops the processes, restores PULSE_SERVER and removes the folder, in that
 * order.
 */
#include "tests/support/pulse_audio_server.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

extern char** environ;

#include "tests/support/synthesized_speech.hpp"

namespace quendra::test {
namespace {

namespace fs = std::filesystem;

struct ProcessResult {
    int status = -1;
    std::string output;
};

// Folds both ways of ending into one number, as a shell does: exit code 3 gives 3, death by
// SIGTERM (15) gives 143. The result is -1 only for a state that is neither.
int exitStatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// The pointers lead into the given strings, so `arguments` must outlive the result and stay
// unchanged. The closing null is what exec needs to find the end.
std::vector<char*> argvOf(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// This process's environment with some variables replaced.
std::vector<std::string> environmentWith(const std::vector<std::string>& overrides) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string variable = *entry;
        // The name is the part before "=", so an override "HOME=/tmp/x" drops the inherited HOME
        // entry. Overrides are appended afterwards, which leaves no older value for a lookup to
        // find first.
        const std::string name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const std::string& override : overrides) {
            replaced = replaced || override.substr(0, override.find('=')) == name;
        }
        if (!replaced) result.push_back(variable);
    }
    result.insert(result.end(), overrides.begin(), overrides.end());
    return result;
}

// Runs a program to its end with stdout and stderr captured together.
ProcessResult run(std::vector<std::string> arguments, std::vector<std::string> environment) {
    int pipeEnds[2];
    // The pipe's own descriptors close on exec, while the copies made by dup2 stay open, so the
    // child holds the pipe only as its stdout and stderr.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    std::vector<char*> argv = argvOf(arguments);
    std::vector<char*> envp = argvOf(environment);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so any value but 0 means that no child was
    // started.
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ProcessResult result;
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::runtime_error("could not run " + arguments.front());
    }
    char chunk[4096];
    ssize_t count = 0;
    // Reads to the end before waiting: a child with much to say would otherwise block on a full
    // pipe while this process waits for it. The end is reached because the parent has already
    // closed its own write end.
    while ((count = ::read(pipeEnds[0], chunk, sizeof chunk)) > 0)
        result.output.append(chunk, count);
    ::close(pipeEnds[0]);
    int waitStatus = 0;
    ::waitpid(pid, &waitStatus, 0);
    result.status = exitStatusOf(waitStatus);
    return result;
}

ProcessResult run(std::vector<std::string> arguments) {
    return run(std::move(arguments), environmentWith({}));
}

// A file that can't be opened reads as empty, which the callers below use to mean that it isn't
// there.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The server daemonises, so it is no child of ours: it is gone once its process has no
// entry or only a zombie's.
bool processIsGone(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return true;
    // The name in parentheses may itself hold spaces or parentheses, so the last ")" is the one
    // that counts. The state letter stands two characters after it, as in "812 (pulseaudio) Z".
    const auto afterName = stat.rfind(')');
    return afterName != std::string::npos && stat.size() > afterName + 2 &&
           stat[afterName + 2] == 'Z';
}

// Sound played to the sink `sysout` stands for the system's output. Sound played to `micfeed`
// comes out of the source `mic`, which takes that sink's monitor as its master. Extra commands
// come last, so they can build on these devices or change the defaults.
std::string scriptFor(const PulseAudioServer::Options& options) {
    std::string script =
        "load-module module-native-protocol-unix auth-anonymous=1\n"
        "load-module module-null-sink sink_name=sysout rate=48000 channels=2\n"
        "set-default-sink sysout\n";
    if (options.microphone) {
        script +=
            "load-module module-null-sink sink_name=micfeed rate=48000 channels=1\n"
            "load-module module-remap-source source_name=mic master=micfeed.monitor "
            "channels=1\n"
            "set-default-source mic\n";
    }
    for (const std::string& line : options.extraCommands) script += line + "\n";
    return script;
}

}  // namespace

SoundProcess::~SoundProcess() {
    // A status of 0 or more means the child has been reaped. Its pid may by now belong to another
    // process and must not be signalled.
    if (status_ >= 0) return;
    ::kill(pid_, SIGTERM);
    // Reaps the child, so it doesn't stay behind as a zombie.
    wait();
}

// Blocks until the child ends. A child can be reaped only once, so the status is kept and later
// calls return it at once.
int SoundProcess::wait() {
    if (status_ >= 0) return status_;
    int waitStatus = 0;
    if (::waitpid(pid_, &waitStatus, 0) == pid_) status_ = exitStatusOf(waitStatus);
    return status_;
}

bool SoundProcess::hasFinished() {
    if (status_ >= 0) return true;
    int waitStatus = 0;
    // With WNOHANG waitpid gives 0 while the child is still running. Once it has ended, this call
    // reaps it and wait() finds the stored status.
    if (::waitpid(pid_, &waitStatus, WNOHANG) != pid_) return false;
    status_ = exitStatusOf(waitStatus);
    return true;
}

PulseAudioServer::PulseAudioServer() : PulseAudioServer(Options{}) {}

PulseAudioServer::PulseAudioServer(Options options) {
    std::string pattern = (fs::temp_directory_path() / "quendra-pulse-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so `root_` can be set only afterwards.
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "runtime");
    fs::create_directories(scratchDirectory());
    // The runtime folder is open to its owner alone, as XDG_RUNTIME_DIR requires.
    fs::permissions(root_ / "runtime", fs::perms::owner_all);
    pipeWire_ = usesPipeWire();
    try {
        pipeWire_ ? startPipeWire(options) : startDaemon(options);
    } catch (...) {
        // The destructor doesn't run when a constructor throws, so a failed start is undone here.
        // The processes end first, since they are still using the folder.
        pipeWireProcesses_.clear();
        fs::remove_all(root_);
        throw;
    }
    // Read only after a successful start, so a failed one leaves the variable untouched. The
    // separate flag tells a variable that was set but empty from one that was not set.
    if (const char* previous = std::getenv("PULSE_SERVER")) {
        hadPulseServer_ = true;
        previousPulseServer_ = previous;
    }
    ::setenv("PULSE_SERVER", address_.c_str(), 1);
}

PulseAudioServer::~PulseAudioServer() {
    // Ends a PulseAudio daemon if there is one. PipeWire's processes follow in the reverse order
    // of their start, each reaped before the next is signalled, so none loses the one it depends
    // on.
    stopDaemon();
    while (!pipeWireProcesses_.empty()) pipeWireProcesses_.pop_back();
    if (hadPulseServer_) {
        ::setenv("PULSE_SERVER", previousPulseServer_.c_str(), 1);
    } else {
        ::unsetenv("PULSE_SERVER");
    }
    // With an error code remove_all reports trouble without throwing, which a destructor must not
    // do.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

// Only the exact value "pipewire" selects PipeWire; unset or anything else means PulseAudio.
bool PulseAudioServer::usesPipeWire() {
    const char* kind = std::getenv("QUENDRA_TEST_SOUND_SERVER");
    return kind && std::string_view(kind) == "pipewire";
}

fs::path PulseAudioServer::scratchDirectory() const {
    return root_ / "scratch";
}

// Runs the daemon with this script alone: -n leaves out the default one, and an idle time of -1
// keeps it from exiting when no client is connected.
void PulseAudioServer::startDaemon(const Options& options) {
    const fs::path script = root_ / "test.pa";
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the daemon reads it.
    std::ofstream(script) << scriptFor(options);
    // With -D the command returns once the daemon is ready to take connections.
    const ProcessResult result = run(
        {"pulseaudio", "-D", "--exit-idle-time=-1", "--system=false", "-n", "-F", script.string()},
        daemonEnvironment());
    const fs::path socket = root_ / "runtime" / "pulse" / "native";
    if (result.status != 0 || !fs::exists(socket)) {
        // The daemon may be running even though its socket is missing, so it is stopped before the
        // error is reported.
        stopDaemon();
        throw std::runtime_error("pulseaudio did not start: " + result.output);
    }
    address_ = "unix:" + socket.string();
    pid_ = static_cast<pid_t>(std::stol(readFile(root_ / "runtime" / "pulse" / "pid")));
}

// Starts the processes in the order they depend on each other: the bus first, then PipeWire, and
// the session manager and the PulseAudio service only once PipeWire's socket exists. The address
// is set before the device commands, because pactl needs it.
void PulseAudioServer::startPipeWire(const Options& options) {
    const fs::path runtime = root_ / "runtime";
    pipeWireProcesses_.push_back(spawnDaemon({"dbus-daemon", "--session", "--nofork", "--nopidfile",
                                              "--address=unix:path=" + (runtime / "bus").string()},
                                             "dbus"));
    pipeWireProcesses_.push_back(spawnDaemon({"pipewire"}, "pipewire"));
    waitForPath(runtime / "pipewire-0", "pipewire");
    pipeWireProcesses_.push_back(spawnDaemon({"wireplumber"}, "wireplumber"));
    pipeWireProcesses_.push_back(spawnDaemon({"pipewire-pulse"}, "pipewire-pulse"));
    waitForPath(runtime / "pulse" / "native", "pipewire-pulse");
    address_ = "unix:" + (runtime / "pulse" / "native").string();
    // Holds only while pipewire-pulse is the last process added.
    pid_ = pipeWireProcesses_.back()->pid();
    // The service answers once PipeWire is fully up; the native protocol is built in.
    std::istringstream script(scriptFor(options));
    std::string line;
    while (std::getline(script, line)) {
        if (line.find("module-native-protocol-unix") != std::string::npos) continue;
        std::istringstream words(line);
        // Splits the line at white space into arguments for pactl, so "set-default-sink sysout"
        // becomes two. Quotes are not understood, so an extra command can't have a space inside an
        // argument.
        std::vector<std::string> arguments{std::istream_iterator<std::string>(words), {}};
        if (!arguments.empty()) pactlOnceReady(arguments);
    }
    waitForDefaults(options);
}

// A device loaded a moment ago may not be known to PipeWire yet.
void PulseAudioServer::pactlOnceReady(const std::vector<std::string>& arguments) const {
    // Tries up to 41 times with 50 ms between tries, about two seconds besides the time pactl
    // takes. The last failure is passed on with its own message.
    for (int attempt = 0;; ++attempt) {
        try {
            pactl(arguments);
            return;
        } catch (const std::runtime_error&) {
            if (attempt == 40) throw;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// The session manager applies the chosen defaults a moment after they were set.
void PulseAudioServer::waitForDefaults(const Options& options) const {
    // Works out from the script which lines "pactl info" has to show: "set-default-sink sysout"
    // becomes "Default Sink: sysout". The line break at the end belongs to the match, so `mic` is
    // not found in a longer name that begins with it.
    std::vector<std::string> expected;
    std::istringstream script(scriptFor(options));
    std::string line;
    while (std::getline(script, line)) {
        for (const std::string kind : {"sink", "source"}) {
            const std::string command = "set-default-" + kind + " ";
            if (line.rfind(command, 0) != 0) continue;
            const std::string label = kind == "sink" ? "Default Sink: " : "Default Source: ";
            // A later command for the same kind replaces the earlier one, since only the last
            // default set will show.
            std::erase_if(expected, [&](const std::string& e) { return e.rfind(label, 0) == 0; });
            expected.push_back(label + line.substr(command.size()) + "\n");
        }
    }
    // Waits about five seconds in all, 100 rounds of 50 ms, plus the time of the pactl calls.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string info = pactl({"info"});
        if (std::all_of(expected.begin(), expected.end(),
                        [&](const std::string& e) { return info.find(e) != std::string::npos; })) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    throw std::runtime_error("PipeWire did not take the default devices");
}

// Starts a program in the foreground with home, configuration and runtime folders under `root_`,
// which keeps it apart from the user's own session. The bus address matches the one startPipeWire
// gives to dbus-daemon. `name` also names the log, so waitForPath must be given the same one.
std::unique_ptr<SoundProcess> PulseAudioServer::spawnDaemon(std::vector<std::string> arguments,
                                                            const std::string& name) const {
    std::vector<std::string> environment = environmentWith(
        {"HOME=" + (root_ / "home").string(), "XDG_RUNTIME_DIR=" + (root_ / "runtime").string(),
         "XDG_CONFIG_HOME=" + (root_ / "home" / ".config").string(),
         "XDG_STATE_HOME=" + (root_ / "home" / ".state").string(),
         "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (root_ / "runtime" / "bus").string()});
    // Their chatter goes to a log beside the server, read when a start fails.
    const std::string log = (root_ / (name + ".log")).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in order: stdout is opened on the log first, then stderr becomes a copy
    // of it.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<char*> argv = argvOf(arguments);
    std::vector<char*> envp = argvOf(environment);
    pid_t pid = 0;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) throw std::runtime_error("could not run " + name);
    // From here the SoundProcess owns the child and ends it when destroyed.
    return std::make_unique<SoundProcess>(pid);
}

void PulseAudioServer::waitForPath(const fs::path& path, const std::string& name) const {
    // Polls for about five seconds, 200 times 25 ms. The check after the loop also accepts a path
    // that appeared during the last sleep.
    for (int attempt = 0; attempt < 200 && !fs::exists(path); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    if (!fs::exists(path)) {
        throw std::runtime_error(name + " did not start: " + readFile(root_ / (name + ".log")));
    }
}

// The daemon and pacmd find each other through these folders.
std::vector<std::string> PulseAudioServer::daemonEnvironment() const {
    return environmentWith(
        {"HOME=" + (root_ / "home").string(), "XDG_RUNTIME_DIR=" + (root_ / "runtime").string()});
}

// Finds the daemon through its pid file rather than `pid_`, so it also works when a start failed
// before `pid_` was set. Without a pid file there is nothing to stop.
void PulseAudioServer::stopDaemon() {
    const fs::path pidFile = root_ / "runtime" / "pulse" / "pid";
    const std::string pidText = readFile(pidFile);
    if (pidText.empty()) return;
    const pid_t pid = static_cast<pid_t>(std::stol(pidText));
    // The pid is only trusted while it still names a PulseAudio server.
    if (readFile("/proc/" + std::to_string(pid) + "/comm").rfind("pulseaudio", 0) != 0) return;
    ::kill(pid, SIGTERM);
    // Gives the daemon about five seconds to end by itself before it is killed. Waiting matters
    // because the caller goes on to delete the folder it runs in.
    for (int attempt = 0; attempt < 100 && !processIsGone(pid); ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!processIsGone(pid)) ::kill(pid, SIGKILL);
}

std::string PulseAudioServer::pactl(const std::vector<std::string>& arguments) const {
    // Names the server outright, since startPipeWire calls this before the constructor has set
    // PULSE_SERVER.
    std::vector<std::string> command{"pactl", "--server=" + address_};
    command.insert(command.end(), arguments.begin(), arguments.end());
    ProcessResult result = run(command);
    if (result.status != 0) {
        std::string line;
        for (const std::string& argument : arguments) line += " " + argument;
        throw std::runtime_error("pactl" + line + " failed: " + result.output);
    }
    return result.output;
}

std::string PulseAudioServer::pacmd(const std::vector<std::string>& arguments) const {
    std::vector<std::string> command{"pacmd"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // pacmd takes no address: it finds the daemon through the runtime folder in this environment.
    ProcessResult result = run(command, daemonEnvironment());
    // pacmd exits with 0 whatever the command's fate; the server's complaints are its output.
    if (result.status != 0 || !result.output.empty()) {
        // Any output counts as a failure, so this suits only commands that print nothing when they
        // succeed, and what it returns is empty. `arguments` must not be empty.
        throw std::runtime_error("pacmd " + arguments.front() + " failed: " + result.output);
    }
    return result.output;
}

// Cuts off the recordings of one source from the server's side, as if the stream had been ended
// under the client. It throws when the source is unknown or nobody records it, so a test can't
// pass without having ended anything.
void PulseAudioServer::endRecordingsOf(const std::string& sourceName) const {
    std::string sourceIndex;
    std::istringstream sources(pactl({"list", "short", "sources"}));
    std::string index;
    std::string name;
    std::string rest;
    // Takes the first two columns, index and name; getline then uses up the rest of the row, so
    // the next read starts on a new one.
    while (sources >> index >> name && std::getline(sources, rest)) {
        if (name == sourceName) sourceIndex = index;
    }
    if (sourceIndex.empty()) throw std::runtime_error("no source " + sourceName);

    // Each recording's block: "Source Output #<index>", its "Source: <index>" and, on
    // PipeWire, the PipeWire object behind it (its index there is another number).
    struct Recording {
        std::string index;
        std::string source;
        std::string object;
    };
    std::vector<Recording> recordings;
    std::istringstream listing(pactl({"list", "source-outputs"}));
    std::string line;
    const std::string objectKey = "object.id = \"";
    while (std::getline(listing, line)) {
        // Drops the indentation. For a blank line find_first_not_of gives npos, which min turns
        // into the line's length, so the result is empty.
        const std::string trimmed =
            line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        if (trimmed.rfind("Source Output #", 0) == 0) {
            // The 15 characters of "Source Output #" are skipped, so "Source Output #12" gives
            // "12". The lines that follow belong to this recording until the next such heading.
            recordings.push_back({trimmed.substr(15), {}, {}});
        } else if (!recordings.empty() && trimmed.rfind("Source: ", 0) == 0) {
            recordings.back().source = trimmed.substr(8);
        } else if (!recordings.empty() && trimmed.rfind(objectKey, 0) == 0) {
            // Takes the text between the quotes: `object.id = "57"` has 16 characters, and without
            // the 13 of the key and the closing quote "57" is left.
            recordings.back().object =
                trimmed.substr(objectKey.size(), trimmed.size() - objectKey.size() - 1);
        }
    }
    // Checked before anything is ended, and by index, because that is how the listing names a
    // recording's source.
    const bool anyRecording =
        std::any_of(recordings.begin(), recordings.end(),
                    [&](const Recording& r) { return r.source == sourceIndex; });
    if (!anyRecording) throw std::runtime_error("nothing records " + sourceName);
    for (const Recording& recording : recordings) {
        if (recording.source != sourceIndex) continue;
        if (!pipeWire_) {
            pacmd({"kill-source-output", recording.index});
            continue;
        }
        const ProcessResult result =
            run({"pw-cli", "destroy", recording.object}, daemonEnvironment());
        if (result.status != 0) throw std::runtime_error("pw-cli failed: " + result.output);
    }
}

// Returns while the sound is still playing. The caller must keep the result, since destroying it
// stops paplay; wait() lets the sound play to its end. Without a sink the server's default one is
// used.
std::unique_ptr<SoundProcess> PulseAudioServer::play(const fs::path& soundFile,
                                                     const std::string& sink) const {
    std::vector<std::string> arguments{"paplay", "--server=" + address_};
    if (!sink.empty()) arguments.push_back("--device=" + sink);
    arguments.push_back(soundFile.string());
    std::vector<char*> argv = argvOf(arguments);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        throw std::runtime_error("could not run paplay");
    }
    return std::make_unique<SoundProcess>(pid);
}

void PulseAudioServer::writeTone(const fs::path& file, double frequency, double seconds,
                                 int sampleRate) {
    // The frame count is cut to a whole number: half a second at 48000 Hz is 24000 frames.
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    PcmAudioBuffer tone{{}, 1, static_cast<double>(sampleRate)};
    tone.samples.reserve(frames);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // A sine at half of full scale, one sample per frame. For 12000 Hz at a rate of 48000,
        // frame 1 is a quarter of a turn in and gives the peak, 0.5.
        tone.samples.push_back(
            static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * frequency *
                                              static_cast<double>(frame) / sampleRate)));
    }
    testing::writeWaveFile(file, tone);
}

// Counts the streams that clients opened over the native protocol. Streams inside the server, such
// as the one the remapped microphone keeps on its master, have another driver and are left out.
int PulseAudioServer::clientRecordings() const {
    std::istringstream list(pactl({"list", "short", "source-outputs"}));
    int count = 0;
    for (std::string line; std::getline(list, line);)
        count += line.find("protocol-native") != std::string::npos ? 1 : 0;
    return count;
}

void PulseAudioServer::writeSpeech(const fs::path& file, const std::string& text,
                                   const std::string& voice) {
    std::vector<std::string> arguments{"flite", "-t", text, "-o", file.string()};
    // Without a voice flite uses its default one.
    if (!voice.empty()) arguments.insert(arguments.end(), {"-voice", voice});
    const ProcessResult result = run(arguments);
    // Checks the file as well as the exit status, so a run that wrote nothing is an error here and
    // not later in the test.
    if (result.status != 0 || !fs::exists(file)) {
        throw std::runtime_error("flite failed: " + result.output);
    }
}

}  // namespace quendra::test
