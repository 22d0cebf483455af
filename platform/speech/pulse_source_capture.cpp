#include "platform/speech/pulse_source_capture.hpp"

#include <cstdlib>
#include <iostream>
#include <string_view>

#include <pulse/error.h>
#include <pulse/subscribe.h>
#include <pulse/timeval.h>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// Short blocks keep the meters lively and the speech engines fed without delay.
constexpr pa_usec_t blockDuration = 20 * PA_USEC_PER_MSEC;

void debugNote(std::string_view what, std::string_view detail) {
    const char* debug = std::getenv("QUENDRA_DEBUG");
    if (debug && std::string_view(debug) == "1") {
        std::cerr << "audio capture: " << what << ": " << detail << '\n';
    }
}

AudioServerFailure::Kind kindOf(int error) {
    switch (error) {
        case PA_ERR_ACCESS:
        case PA_ERR_AUTHKEY:
            return AudioServerFailure::Kind::accessDenied;
        case PA_ERR_NOENTITY:
            return AudioServerFailure::Kind::noSuchDevice;
        default:
            return AudioServerFailure::Kind::other;
    }
}

PulseSourceCapture& captureOf(void* self) {
    return *static_cast<PulseSourceCapture*>(self);
}

std::string deviceOf(pa_stream* stream) {
    const char* name = pa_stream_get_device_name(stream);
    return name ? name : "";
}

}  // namespace

PulseSourceCapture::PulseSourceCapture(Device device, std::string threadName)
    : device_(device), threadName_(std::move(threadName)) {}

PulseSourceCapture::~PulseSourceCapture() {
    close();
}

void PulseSourceCapture::start() {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_)
        return reportStarted(
            AudioServerFailure{AudioServerFailure::Kind::other, "could not create a sound thread"});
    pa_threaded_mainloop_set_name(loop_, threadName_.c_str());
    pa_proplist* properties = pa_proplist_new();
    pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, std::string(AppConfig::appName).c_str());
    pa_proplist_sets(properties, PA_PROP_APPLICATION_ID,
                     std::string(AppConfig::bundleIdentifier()).c_str());
    context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_),
                                            std::string(AppConfig::appName).c_str(), properties);
    pa_proplist_free(properties);
    if (!context_)
        return reportStarted(
            AudioServerFailure{AudioServerFailure::Kind::other, "could not create a connection"});
    pa_context_set_state_callback(context_, &PulseSourceCapture::contextStateChanged, this);
    // Starting a server of our own would hide a missing one from the Adviser.
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return failed(serverFailure("the sound server could not be reached"));
    }
    if (pa_threaded_mainloop_start(loop_) < 0) {
        reportStarted(
            AudioServerFailure{AudioServerFailure::Kind::other, "could not start a sound thread"});
    }
}

void PulseSourceCapture::waitForDelivery() {
    if (!loop_) return;
    // Deliveries run with the loop's lock held.
    pa_threaded_mainloop_lock(loop_);
    pa_threaded_mainloop_unlock(loop_);
}

void PulseSourceCapture::close() {
    if (!loop_) return;
    pa_threaded_mainloop_lock(loop_);
    // Disconnecting calls the state callbacks at once, on this thread: detach them first.
    if (stream_) {
        pa_stream_set_state_callback(stream_, nullptr, nullptr);
        pa_stream_set_read_callback(stream_, nullptr, nullptr);
        pa_stream_set_moved_callback(stream_, nullptr, nullptr);
        pa_stream_disconnect(stream_);
        pa_stream_unref(stream_);
        stream_ = nullptr;
    }
    if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_set_subscribe_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
        context_ = nullptr;
    }
    pa_threaded_mainloop_unlock(loop_);
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
}

void PulseSourceCapture::contextStateChanged(pa_context* context, void* self) {
    PulseSourceCapture& capture = captureOf(self);
    switch (pa_context_get_state(context)) {
        case PA_CONTEXT_READY:
            pa_context_set_subscribe_callback(context, &PulseSourceCapture::serverChanged, self);
            // Without the events the recording would only stay on the devices it began with.
            if (pa_operation* operation =
                    pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SERVER, nullptr, nullptr)) {
                pa_operation_unref(operation);
            }
            capture.findDevice();
            break;
        case PA_CONTEXT_FAILED:
            capture.failed(capture.serverFailure("the sound server could not be reached"));
            break;
        default:
            break;
    }
}

// The server's defaults changed: the Adviser may have picked another device.
void PulseSourceCapture::serverChanged(pa_context*, pa_subscription_event_type_t event,
                                       std::uint32_t, void* self) {
    if ((event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SERVER) {
        captureOf(self).findDevice();
    }
}

void PulseSourceCapture::findDevice() {
    expectAnswer(
        pa_context_get_server_info(context_, &PulseSourceCapture::serverInfoReceived, this));
}

// The answer comes to the operation's callback; a question that could not be asked is
// answered here, so the start is always told.
void PulseSourceCapture::expectAnswer(pa_operation* operation) {
    if (operation) {
        pa_operation_unref(operation);
    } else {
        failed(serverFailure("the sound server did not answer"));
    }
}

void PulseSourceCapture::serverInfoReceived(pa_context* context, const pa_server_info* info,
                                            void* self) {
    PulseSourceCapture& capture = captureOf(self);
    if (!info) return capture.failed(capture.serverFailure("the sound server did not answer"));
    const bool microphone = capture.device_ == Device::defaultSource;
    const char* name = microphone ? info->default_source_name : info->default_sink_name;
    if (!name || !*name) {
        return capture.failed({AudioServerFailure::Kind::noSuchDevice,
                               microphone ? "no default input" : "no default output"});
    }
    capture.expectAnswer(microphone
                             ? pa_context_get_source_info_by_name(
                                   context, name, &PulseSourceCapture::sourceInfoReceived, self)
                             : pa_context_get_sink_info_by_name(
                                   context, name, &PulseSourceCapture::sinkInfoReceived, self));
}

void PulseSourceCapture::sinkInfoReceived(pa_context* context, const pa_sink_info* info, int last,
                                          void* self) {
    PulseSourceCapture& capture = captureOf(self);
    if (last < 0) return capture.failed(capture.serverFailure("the default output"));
    if (last > 0 || !info) return;
    // Asked without a name, the server would answer with the default source: the microphone.
    if (!info->monitor_source_name || !*info->monitor_source_name) {
        return capture.failed(
            {AudioServerFailure::Kind::noSuchDevice, "the output has no monitor"});
    }
    capture.expectAnswer(pa_context_get_source_info_by_name(
        context, info->monitor_source_name, &PulseSourceCapture::sourceInfoReceived, self));
}

void PulseSourceCapture::sourceInfoReceived(pa_context*, const pa_source_info* info, int last,
                                            void* self) {
    PulseSourceCapture& capture = captureOf(self);
    if (last < 0) return capture.failed(capture.serverFailure("the default input"));
    if (last > 0 || !info) return;
    // With no input at all the server makes an output's monitor the default source;
    // recording it would file the call's audio under the Adviser.
    if (capture.device_ == Device::defaultSource && info->monitor_of_sink != PA_INVALID_INDEX) {
        return capture.failed({AudioServerFailure::Kind::noSuchDevice, "no input device"});
    }
    capture.deviceFound(*info);
}

void PulseSourceCapture::deviceFound(const pa_source_info& source) {
    intendedDevice_ = source.name;
    if (!stream_) return connectStream(source.name, source.sample_spec.rate);
    // A recording still connecting checks its device once it is ready.
    if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;
    if (intendedDevice_ == deviceOf(stream_)) {
        onIntendedDevice_ = true;
        return;
    }
    debugNote("moving to the new default device", source.name);
    pa_operation* operation = pa_context_move_source_output_by_name(
        context_, pa_stream_get_index(stream_), source.name, nullptr, nullptr);
    if (operation) pa_operation_unref(operation);
}

// Also after our own moves. When a device goes away the server moves its recordings to the
// default source, which may be the other speaker's device until the new defaults are known.
void PulseSourceCapture::streamMoved(pa_stream* stream, void* self) {
    PulseSourceCapture& capture = captureOf(self);
    capture.onIntendedDevice_ = capture.intendedDevice_ == deviceOf(stream);
    if (!capture.onIntendedDevice_) capture.findDevice();
}

void PulseSourceCapture::connectStream(const std::string& sourceName, std::uint32_t rate) {
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32NE, rate, 1};
    // The name the desktop's sound settings show for the recording.
    const char* name =
        device_ == Device::defaultSource ? "Meeting microphone" : "Meeting call audio";
    stream_ = pa_stream_new(context_, name, &spec, nullptr);
    if (!stream_) return failed(serverFailure("the recording could not be created"));
    block_.channelCount = 1;
    block_.sampleRate = rate;
    pa_stream_set_state_callback(stream_, &PulseSourceCapture::streamStateChanged, this);
    pa_stream_set_read_callback(stream_, &PulseSourceCapture::dataReady, this);
    pa_stream_set_moved_callback(stream_, &PulseSourceCapture::streamMoved, this);
    pa_buffer_attr attributes{};
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(-1);
    attributes.prebuf = static_cast<std::uint32_t>(-1);
    attributes.minreq = static_cast<std::uint32_t>(-1);
    attributes.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(blockDuration, &spec));
    if (pa_stream_connect_record(stream_, sourceName.c_str(), &attributes,
                                 PA_STREAM_ADJUST_LATENCY) < 0) {
        failed(serverFailure("the recording could not be started"));
    }
}

void PulseSourceCapture::streamStateChanged(pa_stream* stream, void* self) {
    PulseSourceCapture& capture = captureOf(self);
    switch (pa_stream_get_state(stream)) {
        case PA_STREAM_READY:
            capture.reportStarted(std::nullopt);
            if (capture.intendedDevice_ != deviceOf(stream)) capture.findDevice();
            break;
        case PA_STREAM_FAILED:
            capture.failed(capture.serverFailure("the recording failed"));
            break;
        case PA_STREAM_TERMINATED:
            capture.reportEnded();
            break;
        default:
            break;
    }
}

void PulseSourceCapture::dataReady(pa_stream* stream, std::size_t, void* self) {
    captureOf(self).readAvailable(stream);
}

void PulseSourceCapture::readAvailable(pa_stream* stream) {
    while (pa_stream_readable_size(stream) > 0) {
        const void* data = nullptr;
        std::size_t bytes = 0;
        if (pa_stream_peek(stream, &data, &bytes) < 0 || bytes == 0) return;
        // No data with a size is a hole in the recording: nothing to hand on.
        if (data && onBlock) {
            const auto* samples = static_cast<const float*>(data);
            if (onIntendedDevice_) {
                block_.samples.assign(samples, samples + bytes / sizeof(float));
            } else {
                // Another speaker's device, or one the Adviser did not choose: its sound must
                // not be filed under this speaker. Silence keeps the meeting's time going.
                block_.samples.assign(bytes / sizeof(float), 0.0f);
            }
            onBlock(block_);
        }
        pa_stream_drop(stream);
    }
}

// Before the start a failure is the start's answer. After it, either the recording ended,
// or the default device is gone: then the recording stays silent until there is one again.
void PulseSourceCapture::failed(AudioServerFailure failure) {
    if (!started_) return reportStarted(std::move(failure));
    if (stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY) {
        debugNote("no device to record", failure.message);
        intendedDevice_.clear();
        onIntendedDevice_ = false;
        return;
    }
    debugNote("recording ended", failure.message);
    reportEnded();
}

void PulseSourceCapture::reportStarted(std::optional<AudioServerFailure> failure) {
    if (started_) return;
    started_ = true;
    // A source that never started cannot end.
    ended_ = failure.has_value();
    if (failure) debugNote("could not start", failure->message);
    if (onStarted) onStarted(std::move(failure));
}

void PulseSourceCapture::reportEnded() {
    if (!started_ || ended_) return;
    ended_ = true;
    if (onEnded) onEnded();
}

AudioServerFailure PulseSourceCapture::serverFailure(std::string_view what) const {
    const int error = context_ ? pa_context_errno(context_) : PA_ERR_UNKNOWN;
    return {kindOf(error), std::string(what) + " (" + pa_strerror(error) + ")"};
}

}  // namespace quendra
