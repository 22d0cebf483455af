#pragma once

#include <gtkmm.h>

#include <functional>

namespace quendra {

// Asks before a new meeting drops notes or words that never reached the web application.
// Cancel is the default, so Return or Escape keeps the meeting.
class DiscardMeetingDialog {
  public:
    static constexpr const char* headingText = "Start a New Meeting?";
    static constexpr const char* bodyText =
        "The notes and transcript of this meeting have not been sent to Quendra. Starting a "
        "new meeting discards them.";

    DiscardMeetingDialog() = delete;

    // Shows the question over `parent`; `discard` runs only when the Adviser confirms.
    static void ask(Gtk::Window* parent, std::function<void()> discard);
};

}  // namespace quendra
