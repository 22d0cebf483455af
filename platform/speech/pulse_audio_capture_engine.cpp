/*
 * Runs one capture per meeting source and brings its reports back to the main thread. A start
 * creates the captures, gathers their answers in the pending start and completes once that yields
 * an outcome; answers after that belong to reconnects. Sound blocks go straight to the receiver on
 * the capture's thread, while starts, ends and levels are posted to the main context. Those posts
 * carry the generation they were made under, so what arrives after a stop or a new start is
 * dropped.
 */
#include "platform/speech/pulse_audio_capture_engine.hpp"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include <giomm/appinfo.h>
#include <glibmm/miscutils.h>

#include "core/configuration/app_config.hpp"
#include "platform/base/main_context_post.hpp"

namespace quendra {
namespace {

// A steady clock, so setting the system time does not upset the spacing of level reports.
double secondsNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The system keeps 15 bytes of a thread's name: the queue label's last part, which tells
// the two sources apart.
std::string threadNameOf(const std::string& queueLabel) {
    // Without a dot, rfind gives npos, and npos + 1 wraps to 0: the whole label is kept. "a.b.mic"
    // gives "mic".
    return queueLabel.substr(queueLabel.rfind('.') + 1);
}

}  // namespace

PulseAudioCaptureEngine::PulseAudioCaptureEngine() = default;

PulseAudioCaptureEngine::~PulseAudioCaptureEngine() {
    // Cleared first, so stop() finds no caller to answer.
    completion_ = nullptr;
    stop();
}

void PulseAudioCaptureEngine::start(MeetingCaptureMode mode, StartCompletion completion) {
    // Also answers a start still pending and moves to the generation the new captures are made
    // with.
    stop();
    isPaused_ = false;
    pendingStart_.emplace(mode);
    completion_ = std::move(completion);
    for (MeetingSpeaker speaker : pendingStart_->sourcesToStart()) {
        captureOf(speaker) = makeCapture(speaker, generation_);
        // A capture can report failure from inside start(); the handling is posted, so
        // pendingStart_ stays in place while this loop reads it.
        captureOf(speaker)->start();
    }
}

std::unique_ptr<PulseSourceCapture> PulseAudioCaptureEngine::makeCapture(MeetingSpeaker speaker,
                                                                         Generation generation) {
    const bool microphone = speaker == MeetingSpeaker::adviser;
    auto capture = std::make_unique<PulseSourceCapture>(
        microphone ? PulseSourceCapture::Device::defaultSource
                   : PulseSourceCapture::Device::defaultSinkMonitor,
        threadNameOf(microphone ? AppConfig::micAudioQueueLabel()
                                : AppConfig::systemAudioQueueLabel()));
    capture->onStarted = [this, speaker, generation](std::optional<AudioServerFailure> failure) {
        onMainThread([this, speaker, generation, failure = std::move(failure)] {
            // Compared here rather than in the outer callback, because generation_ belongs to the
            // main thread.
            if (generation == generation_) sourceStarted(speaker, failure);
        });
    };
    capture->onBlock = [this, speaker, generation](const PcmAudioBuffer& buffer) {
        deliver(speaker, buffer, generation);
    };
    capture->onEnded = [this, speaker, generation] {
        onMainThread([this, speaker, generation] {
            if (generation == generation_) sourceEnded(speaker);
        });
    };
    return capture;
}

void PulseAudioCaptureEngine::sourceStarted(MeetingSpeaker speaker,
                                            std::optional<AudioServerFailure> failure) {
    // With no start pending, the answer belongs to a reconnect.
    if (!pendingStart_) return sourceRestarted(speaker, std::move(failure));
    std::optional<AudioCaptureError> error;
    if (failure) {
        error = failure->captureError(speaker);
        // An empty slot marks a source that is not recording; the list built below relies on it.
        captureOf(speaker).reset();
    }
    pendingStart_->recordStart(speaker, std::move(error));
    const std::optional<AudioCaptureStartOutcome> outcome = pendingStart_->outcome();
    if (!outcome) return;
    // Start and completion are both cleared before any callback runs, so one that calls start() or
    // stop() does not meet the old request.
    pendingStart_.reset();
    StartCompletion completion = std::exchange(completion_, nullptr);
    if (outcome->error) {
        // A failed start leaves nothing running, not even a source that did connect; the list
        // below is then empty.
        for (auto& capture : captures_) capture.reset();
    }
    std::vector<MeetingSpeaker> recording;
    for (MeetingSpeaker source : meeting_speaker::allCases) {
        if (captureOf(source)) recording.push_back(source);
    }
    interruption_.began(recording);
    tell(outcome->notice);
    if (completion) completion(outcome->error);
}

// The other source goes on; the Adviser hears about it when words stop being recorded.
void PulseAudioCaptureEngine::sourceEnded(MeetingSpeaker speaker) {
    // No further block will come to bring the meter down.
    if (onAudioLevel) onAudioLevel(speaker, 0);
    tell(interruption_.sourceEnded(speaker));
}

void PulseAudioCaptureEngine::reconnectEndedSources() {
    for (MeetingSpeaker speaker : interruption_.endedSources()) {
        bool& restarting = restarting_[static_cast<std::size_t>(speaker)];
        // A repeated call must not replace a capture that is still connecting.
        if (restarting) continue;
        restarting = true;
        // The generation stays the same, so reports from the other source, still running, keep
        // counting.
        captureOf(speaker) = makeCapture(speaker, generation_);
        captureOf(speaker)->start();
    }
}

void PulseAudioCaptureEngine::sourceRestarted(MeetingSpeaker speaker,
                                              std::optional<AudioServerFailure> failure) {
    // Tests and clears the flag in one step, so a failed reconnect can be tried again.
    if (!std::exchange(restarting_[static_cast<std::size_t>(speaker)], false)) return;
    if (failure) {
        captureOf(speaker).reset();
        tell(interruption_.restoreFailed());
        return;
    }
    tell(interruption_.sourceRestored(speaker));
}

void PulseAudioCaptureEngine::tell(const std::optional<AudioCaptureNotice>& notice) {
    if (notice && onNotice) onNotice(notice->message, notice->showsSettings);
}

void PulseAudioCaptureEngine::deliver(MeetingSpeaker speaker, const PcmAudioBuffer& buffer,
                                      Generation generation) {
    // Runs on the capture thread, hence the atomic flag. Blocks that arrive during a pause are
    // neither metered nor handed on.
    if (isPaused_.load()) return;
    if (const auto level = meter_.emitLevelIfDue(speaker, buffer, secondsNow())) {
        reportLevel(speaker, *level, generation);
    }
    if (onAudioBuffer) onAudioBuffer(speaker, buffer);
}

void PulseAudioCaptureEngine::reportLevel(MeetingSpeaker speaker, float level,
                                          Generation generation) {
    onMainThread([this, speaker, level, generation] {
        if (generation == generation_ && onAudioLevel) onAudioLevel(speaker, level);
    });
}

void PulseAudioCaptureEngine::setPaused(bool paused) {
    isPaused_ = paused;
    if (!paused) return;
    // After this no block reaches the receiver, and no level measured before the pause
    // can arrive after the zeros below.
    for (auto& capture : captures_) {
        // A block may have passed the pause check just before the flag was set. Taking the
        // capture's loop lock waits until that delivery is over.
        if (capture) capture->waitForDelivery();
    }
    for (MeetingSpeaker speaker : meeting_speaker::allCases) reportLevel(speaker, 0, generation_);
}

void PulseAudioCaptureEngine::clearPausedFlag() {
    // Captures keep running through a pause, so the next block is delivered again.
    isPaused_ = false;
}

void PulseAudioCaptureEngine::stop() {
    isPaused_ = false;
    // Posts already queued no longer match from here on. The number is compared for equality, so
    // wrapping to 0 does no harm.
    ++generation_;
    // Destroying a capture stops its thread, so no block is delivered after this line. It must
    // therefore not run on a capture thread.
    for (auto& capture : captures_) capture.reset();
    interruption_.reset();
    restarting_ = {};
    if (pendingStart_) {
        // The caller still waits for its answer, and capture is not running.
        pendingStart_.reset();
        if (StartCompletion completion = std::exchange(completion_, nullptr)) {
            // Posted without a generation check: when start() calls stop(), the earlier caller
            // still gets its answer.
            onMainThread([completion = std::move(completion)] {
                completion(AudioCaptureError::engineFailed("capture was stopped while starting"));
            });
        }
    }
    // Sent under the new generation; with the old one these zeros would be dropped.
    for (MeetingSpeaker speaker : meeting_speaker::allCases) reportLevel(speaker, 0, generation_);
}

void PulseAudioCaptureEngine::onMainThread(std::function<void()> work) {
    // The weak pointer expires with the engine, so work that captured `this` is skipped once it is
    // gone.
    postToMainContext([alive = std::weak_ptr<bool>(alive_), work = std::move(work)] {
        if (!alive.expired()) work();
    });
}

void PulseAudioCaptureEngine::openSystemAudioSettings() {
    struct Candidate {
        const char* program;
        const char* arguments;
    };
    // GNOME, KDE Plasma, then the server's own mixer.
    constexpr Candidate candidates[] = {
        {"gnome-control-center", " sound"},
        {"systemsettings", " kcm_pulseaudio"},
        {"pavucontrol", ""},
    };
    for (const Candidate& candidate : candidates) {
        if (Glib::find_program_in_path(candidate.program).empty()) continue;
        try {
            Gio::AppInfo::create_from_commandline(
                std::string(candidate.program) + candidate.arguments, candidate.program,
                Gio::AppInfo::CreateFlags::NONE)
                ->launch(std::vector<Glib::RefPtr<Gio::File>>{});
            // The first program that launches ends the search.
            return;
        } catch (const Glib::Error&) {
            // Installed but not launchable here: try the next one.
        }
    }
}

}  // namespace quendra
