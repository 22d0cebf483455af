#pragma once

// A private PulseAudio server for one test, with a call and a microphone made of null
// sinks, and the tools to play sound into them. While it lives, this process and every
// child it starts (paplay, pactl) talk to it through PULSE_SERVER.
//
// With QUENDRA_TEST_SOUND_SERVER=pipewire in the environment the server is PipeWire with
// its PulseAudio service and session manager instead, set up the same way, so the same
// tests check the sound server most desktops now run.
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
class SoundProcess {
  public:
    explicit SoundProcess(pid_t pid) : pid_(pid) {}
    SoundProcess(const SoundProcess&) = delete;
    SoundProcess& operator=(const SoundProcess&) = delete;
    ~SoundProcess();

    pid_t pid() const { return pid_; }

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
    // The process clients talk to: PulseAudio as it wrote its pid file, or PipeWire's
    // PulseAudio service.
    pid_t pid() const { return pid_; }
    // Whether servers started now are PipeWire, for tests of what only one of them can do.
    static bool usesPipeWire();
    // A scratch folder removed with the server, for the test's sound files.
    std::filesystem::path scratchDirectory() const;

    // Runs pactl against the server; its output. Throws when pactl fails.
    std::string pactl(const std::vector<std::string>& arguments) const;
    // Runs one pacmd command, for what pactl cannot do (kill-source-output, kill-client);
    // PulseAudio only.
    std::string pacmd(const std::vector<std::string>& arguments) const;
    // Streams that clients record from the server (a remapped microphone records one of
    // its own, not counted).
    int clientRecordings() const;
    // Ends every recording of a source from the server's side, as a failing device would.
    void endRecordingsOf(const std::string& sourceName) const;
    // Plays a sound file into a sink (empty: the default sink) while the test goes on.
    std::unique_ptr<SoundProcess> play(const std::filesystem::path& soundFile,
                                       const std::string& sink = {}) const;

    // A sine tone at 0.5 of full scale, 16-bit mono WAV.
    static void writeTone(const std::filesystem::path& file, double frequency, double seconds,
                          int sampleRate = 48000);
    // Spoken English from flite, WAV, in flite's default voice or the one named.
    static void writeSpeech(const std::filesystem::path& file, const std::string& text,
                            const std::string& voice = {});

  private:
    void startDaemon(const Options& options);
    void startPipeWire(const Options& options);
    void waitForDefaults(const Options& options) const;
    void pactlOnceReady(const std::vector<std::string>& arguments) const;
    void stopDaemon();
    std::vector<std::string> daemonEnvironment() const;
    std::unique_ptr<SoundProcess> spawnDaemon(std::vector<std::string> arguments,
                                              const std::string& name) const;
    void waitForPath(const std::filesystem::path& path, const std::string& name) const;

    std::filesystem::path root_;
    std::string address_;
    pid_t pid_ = 0;
    bool pipeWire_ = false;
    // The bus, PipeWire, its session manager and its PulseAudio service, in starting order.
    std::vector<std::unique_ptr<SoundProcess>> pipeWireProcesses_;
    std::string previousPulseServer_;
    bool hadPulseServer_ = false;
};

}  // namespace quendra::test
