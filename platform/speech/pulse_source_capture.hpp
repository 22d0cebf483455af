#pragma once

#include <functional>
#include <optional>
#include <string>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include "core/speech/audio_server_failure.hpp"
#include "core/speech/pcm_audio_buffer.hpp"

namespace quendra {

// Records one source of the sound server as mono 32-bit float at the device's own rate,
// on a capture thread of its own (its own threaded main loop and server connection), and
// follows the server's default device: when the Adviser picks another microphone or
// output, the recording moves there without a gap in the meeting. While there is no
// device to record (the microphone unplugged), it delivers silence rather than whatever
// the server moved it to.
//
// Every callback runs on the capture thread. None runs once the object is destroyed;
// destroy it on another thread than its own callbacks'.
class PulseSourceCapture {
  public:
    enum class Device {
        // The default source: the microphone. A monitor of an output is no microphone.
        defaultSource,
        // The monitor of the default sink: what the desktop plays, the call included.
        defaultSinkMonitor,
    };

    // `threadName` names the capture thread (at most 15 bytes).
    PulseSourceCapture(Device device, std::string threadName);
    PulseSourceCapture(const PulseSourceCapture&) = delete;
    PulseSourceCapture& operator=(const PulseSourceCapture&) = delete;
    ~PulseSourceCapture();

    // Exactly once: empty when audio flows, else why it cannot.
    std::function<void(std::optional<AudioServerFailure>)> onStarted;
    // Every block recorded; the buffer is only valid during the call.
    std::function<void(const PcmAudioBuffer&)> onBlock;
    // The recording ended by itself (the server went away, the stream was killed) after it
    // had started. At most once.
    std::function<void()> onEnded;

    // Set the callbacks first.
    void start();
    // Returns once no block is being delivered: a delivery that checked a flag before the
    // caller changed it has finished.
    void waitForDelivery();

  private:
    static void contextStateChanged(pa_context* context, void* self);
    static void serverChanged(pa_context* context, pa_subscription_event_type_t event,
                              std::uint32_t index, void* self);
    static void serverInfoReceived(pa_context* context, const pa_server_info* info, void* self);
    static void sinkInfoReceived(pa_context* context, const pa_sink_info* info, int last,
                                 void* self);
    static void sourceInfoReceived(pa_context* context, const pa_source_info* info, int last,
                                   void* self);
    static void streamStateChanged(pa_stream* stream, void* self);
    static void streamMoved(pa_stream* stream, void* self);
    static void dataReady(pa_stream* stream, std::size_t bytes, void* self);

    void findDevice();
    void expectAnswer(pa_operation* operation);
    void deviceFound(const pa_source_info& source);
    void connectStream(const std::string& sourceName, std::uint32_t rate);
    void failed(AudioServerFailure failure);
    void reportStarted(std::optional<AudioServerFailure> failure);
    void reportEnded();
    void readAvailable(pa_stream* stream);
    AudioServerFailure serverFailure(std::string_view what) const;
    void close();

    const Device device_;
    const std::string threadName_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;
    pa_stream* stream_ = nullptr;
    // The default device of the moment; empty while there is none.
    std::string intendedDevice_;
    bool onIntendedDevice_ = true;
    bool started_ = false;
    bool ended_ = false;
    PcmAudioBuffer block_;
};

}  // namespace quendra
