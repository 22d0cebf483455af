#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "core/speech/on_device_transcriber.hpp"
#include "platform/base/glib_repeating_timer.hpp"
#include "platform/meeting/status_notifier_item.hpp"
#include "platform/speech/pulse_audio_capture_engine.hpp"

namespace quendra {

// The application's one meeting recorder on the desktop's own services (the sound server,
// PocketSphinx, the status area, the main loop's one-second tick, the clipboard, the
// Downloads folder), and the main menu's meeting commands as application actions, so they
// also run over D-Bus (`gapplication action <app-id> toggleMeetingRecording`); their menu
// items and keys are in the main menu's table. Main thread.
class MeetingCommands {
  public:
    // The application must outlive this object.
    // Exports are saved to `downloadsDirectory`.
    MeetingCommands(Gtk::Application& application, const std::filesystem::path& downloadsDirectory);
    ~MeetingCommands();
    MeetingCommands(const MeetingCommands&) = delete;
    MeetingCommands& operator=(const MeetingCommands&) = delete;

    MeetingRecorderCoordinator& coordinator() { return *coordinator_; }

    // Set by the application controller; an unset question counts as "no".
    std::function<bool()> hasActiveWindow;
    std::function<bool()> isAdviserSignedIn;
    std::function<void()> openMeetingDrawer;
    // A short message in the active window's info toast.
    std::function<void(const std::string& message)> showInfo;
    // "Show Meeting Notes" in the status item's menu.
    std::function<void()> onShowMeeting;

  private:
    void toggleMeetingRecording();
    void toggleMeetingPause();
    void addAction(const char* name, std::function<void()> command);

    Gtk::Application& application_;
    std::vector<std::string> actionNames_;
    PulseAudioCaptureEngine audioEngine_;
    std::shared_ptr<OnDeviceTranscriber> transcriber_;
    StatusNotifierItem statusBar_;
    GlibRepeatingTimer tickTimer_;
    // Last: it is stopped and gone before the engines it drives.
    std::shared_ptr<MeetingRecorderCoordinator> coordinator_;
};

}  // namespace quendra
