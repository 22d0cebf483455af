#pragma once

// A private PulseAudio server for one test, with a call and a microphone made of null
// sinks, and the tools to play sound into them. While it lives, this process and every
// child it starts (paplay, pactl) talk to it through PULSE_SERVER.
//
// The standard layout:
//   sink   `sysout`  the call: the default sink, so system audio is its monitor
//   sink   `micfeed` what the microphone hears; play into it to speak as the Adviser
//   source `mic`     the microphone (a remap of micfeed's monitor), the default source

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace quendra::test {

// A child process (paplay) that is stopped and reaped when it is dropped.
class ChildProcess {
  public:
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Waits for the end; the exit status (128 + signal for a killed process).
    int wait();
    bool hasFinished();

  private:
    pid_t pid_;
    int status_ = -1;
};

class PulseAudioServer {
  public:
    struct Options {
        // Without it the server has no input but the sinks' monitors.
        bool microphone = true;
        // Further lines of the server's startup script, run after the standard layout.
        std::vector<std::string> extraCommands;
    };

    // Starts the server and points this process at it; throws std::runtime_error with the
    // server's own output when it does not come up.
    PulseAudioServer();
    explicit PulseAudioServer(Options options);
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;
    // Stops the server by the pid it wrote, restores PULSE_SERVER, removes its files.
    ~PulseAudioServer();

    // "unix:" and the socket path.
    const std::string& address() const { return address_; }
    // The daemon's process, as it wrote it into its pid file.
    pid_t pid() const { return pid_; }
    // A scratch folder removed with the server, for the test's sound files.
    std::filesystem::path scratchDirectory() const;

    // Runs pactl against the server; its output. Throws when pactl fails.
    std::string pactl(const std::vector<std::string>& arguments) const;
    // Runs one pacmd command, for what pactl cannot do (kill-source-output, kill-client).
    std::string pacmd(const std::vector<std::string>& arguments) const;
    // Plays a sound file into a sink (empty: the default sink) while the test goes on.
    std::unique_ptr<ChildProcess> play(const std::filesystem::path& soundFile,
                                       const std::string& sink = {}) const;

    // A sine tone at 0.5 of full scale, 16-bit mono WAV.
    static void writeTone(const std::filesystem::path& file, double frequency, double seconds,
                          int sampleRate = 48000);
    // Spoken English from flite, WAV.
    static void writeSpeech(const std::filesystem::path& file, const std::string& text);

  private:
    void startDaemon(const Options& options);
    void stopDaemon();
    std::vector<std::string> daemonEnvironment() const;

    std::filesystem::path root_;
    std::string address_;
    pid_t pid_ = 0;
    std::string previousPulseServer_;
    bool hadPulseServer_ = false;
};

}  // namespace quendra::test
