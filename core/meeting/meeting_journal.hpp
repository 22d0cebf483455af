#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/uuid.hpp"
#include "core/meeting/meeting_session_controller.hpp"
#include "core/meeting/meeting_session_record.hpp"
#include "core/speech/meeting_capture_mode.hpp"

namespace quendra {

// Keeps the meeting in a private file while it is open, so that a crash, a kill or a power
// cut costs at most what was said or typed since the last sync, which the owner runs at
// least once a second. One JSON object per line, each stamped with its moment ("at"): the
// first names the meeting, every later one replaces one field or adds one cue, and a line
// holding only the moment marks that the meeting was still open then. Text the Adviser
// typed or the speech engine heard is stored; audio never is.
class MeetingJournal {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Past this size the journal is written afresh from the meeting as it stands, so notes
    // replaced once a second over a long meeting do not grow it without end.
    static constexpr std::uintmax_t compactionBytes = 4u << 20;
    // A journal is never this large; reading stops here rather than running out of memory.
    static constexpr std::size_t maxReadBytes = 64u << 20;

    explicit MeetingJournal(std::filesystem::path file);
    ~MeetingJournal();
    MeetingJournal(const MeetingJournal&) = delete;
    MeetingJournal& operator=(const MeetingJournal&) = delete;

    const std::filesystem::path& path() const { return file_; }

    // Starts the journal afresh with everything `session` holds now, replacing an earlier
    // one in a single step; the folder and the file are the user's alone.
    void begin(const MeetingSessionController& session, TimePoint at);
    // Appends what changed since the last sync (title, mode, notes, new cues, the stop) or,
    // when nothing did, the moment alone, and puts it on the disk. Only once begun.
    void sync(const MeetingSessionController& session, TimePoint at);
    // Deletes the journal; nothing is journalled until the next begin.
    void remove();
    // Between begin and remove.
    bool isOpen() const { return open_; }

    // The journalled meeting as a finished record that ends at the stop or, if it never
    // stopped, at the last journalled moment. Damaged lines are passed over; absent when no
    // line can be read. Never throws.
    static std::optional<MeetingSessionRecord> read(std::string_view text);
    static std::optional<MeetingSessionRecord> recover(const std::filesystem::path& file);

  private:
    // Writes the whole meeting to a fresh file that then takes the journal's name.
    void rewrite(const MeetingSessionController& session, TimePoint at);
    // Lines for what the file does not hold yet, noting that it will.
    std::string changesSince(const MeetingSessionController& session, TimePoint at);
    std::string partialChanges(const MeetingSessionController& session, TimePoint at);
    void append(std::string_view lines);
    void closeFile();

    std::filesystem::path file_;
    // Between begin and remove, even while the file cannot be written: each sync tries again.
    bool open_ = false;
    int fd_ = -1;
    // A write that failed may have left half a line; the next sync starts over instead.
    bool damaged_ = false;
    std::uintmax_t size_ = 0;
    Uuid meetingId_;
    // What the file holds so far; nothing before begin.
    std::optional<std::string> title_;
    std::optional<MeetingCaptureMode> mode_;
    std::optional<std::string> notes_;
    std::size_t cueCount_ = 0;
    bool stopped_ = false;
    // Each speaker's words not yet committed, as the file holds them, and since when
    // (seconds into the meeting) they have been heard.
    struct Partial {
        std::string text;
        double start = 0;
    };
    std::map<MeetingSpeaker, Partial> partials_;
};

}  // namespace quendra
