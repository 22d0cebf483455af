/*
 * Writes a running meeting as lines of JSON and rebuilds a finished record from them. A rewrite
 * puts the whole meeting in a fresh file and a sync appends what differs; both take their lines
 * from changesSince, which compares the session with the members that say what the file holds.
 * Those members are updated before the write, so after a failed append only a rewrite brings them
 * and the file together again. Reading goes the other way: each parsed line is folded into a
 * Reading, which then makes the record. A sync does nothing until begin has run.
 */
#include "core/meeting/meeting_journal.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/base/iso_timestamp.hpp"
#include "core/base/json_reading.hpp"
#include "core/base/unicode_text.hpp"
#include "core/meeting/meeting_notes_formatter.hpp"
#include "core/meeting/transcript_cue.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;
using TimePoint = MeetingJournal::TimePoint;

// The journal's own lines are three levels deep; anything deeper is damage.
constexpr int maxLineDepth = 8;

// Prints errno, so call it before anything else can change that value. Silent unless QUENDRA_DEBUG
// is exactly "1".
void debugNote(std::string_view what) {
    const char* debug = std::getenv("QUENDRA_DEBUG");
    if (debug && std::string_view(debug) == "1")
        std::cerr << "meeting journal: " << what << ": " << std::strerror(errno) << '\n';
}

// An indent of -1 keeps the object on one line, and JSON escapes line breaks inside strings, so a
// raw line break only ever ends a record.
std::string line(nlohmann::json record, TimePoint at) {
    record["at"] = iso_timestamp::format(at);
    // Text from the speech engine or the keyboard that is not UTF-8 is stored with
    // replacement characters rather than making the whole line fail.
    return record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + '\n';
}

// Every folder missing on the way is made for the user alone; existing ones stay as they are.
bool makePrivateFolders(const fs::path& folder) {
    fs::path partial;
    for (const fs::path& component : folder) {
        partial /= component;
        // A plain file in the way also gives EEXIST; the next mkdir, or opening the journal inside
        // it, then fails.
        if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
        // One write may take only part of the text, so the loop goes on with the rest. A count of
        // zero is a failure, or the loop could run forever.
        const ssize_t count = ::write(fd, text.data(), text.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        text.remove_prefix(static_cast<std::size_t>(count));
    }
    return true;
}

// The rename itself reaches the disk only once its folder is synced.
void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Bad JSON gives a discarded value instead of an exception, and that is not an object. The flag is
// needed as well: dropping only the parts that are too deep could leave an object that looks
// whole.
std::optional<nlohmann::json> parseLine(std::string_view text) {
    bool tooDeep = false;
    nlohmann::json parsed = nlohmann::json::parse(
        text.begin(), text.end(),
        [&tooDeep](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
            if (depth > maxLineDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    if (tooDeep || !parsed.is_object()) return std::nullopt;
    return parsed;
}

// The pointer leads into `json` and must not outlive it.
const std::string* stringMember(const nlohmann::json& json, std::string_view key) {
    const nlohmann::json* value = json_reading::member(json, key, &nlohmann::json::is_string);
    return value ? &value->get_ref<const std::string&>() : nullptr;
}

// The meeting as far as the lines read so far tell it.
struct Reading {
    std::optional<Uuid> id;
    std::optional<TimePoint> startedAt;
    std::optional<TimePoint> firstAt;
    TimePoint lastAt;
    std::optional<TimePoint> stoppedAt;
    std::string title;
    MeetingCaptureMode mode = MeetingCaptureMode::onlineMeeting;
    std::string notes;
    std::vector<TranscriptCue> cues;
    // Each speaker's last journalled words that never became a cue.
    std::map<MeetingSpeaker, TranscriptCue> partials;

    void apply(const nlohmann::json& record, TimePoint at) {
        if (!firstAt) firstAt = at;
        // The end of the meeting is frozen once a stop has been read; later lines no longer move
        // it.
        if (!stoppedAt) lastAt = at;
        if (const nlohmann::json* meeting =
                json_reading::member(record, "meeting", &nlohmann::json::is_object)) {
            readId(*meeting);
            startedAt = iso_timestamp::member(*meeting, "startedAt");
        }
        if (const std::string* text = stringMember(record, "title")) title = *text;
        // An unknown mode keeps the one read before.
        if (const std::string* text = stringMember(record, "mode"))
            mode = meeting_capture_mode::fromRawValue(*text).value_or(mode);
        if (const std::string* text = stringMember(record, "adviserNotes")) notes = *text;
        if (const auto found = record.find("cue"); found != record.end())
            if (std::optional<TranscriptCue> cue = TranscriptCue::fromJson(*found)) {
                // The cue replaces the words its speaker had pending, which would otherwise appear
                // twice in the record. The speaker is read before the cue is moved away.
                partials.erase(cue->speaker());
                cues.push_back(std::move(*cue));
            }
        if (const nlohmann::json* partial =
                json_reading::member(record, "partial", &nlohmann::json::is_object))
            readPartial(*partial);
        if (const nlohmann::json* stop =
                json_reading::member(record, "stopped", &nlohmann::json::is_object);
            stop && !stoppedAt) {
            // Only the first stop counts, and its id replaces the one from the meeting line.
            readId(*stop);
            stoppedAt = at;
        }
    }

    void readPartial(const nlohmann::json& partial) {
        const std::string* speakerText = stringMember(partial, "speaker");
        const std::string* text = stringMember(partial, "text");
        const auto speaker =
            speakerText ? meeting_speaker::fromRawValue(*speakerText) : std::nullopt;
        if (!speaker || !text) return;
        const auto seconds = [&](const char* key) {
            const auto found = partial.find(key);
            return found != partial.end() && found->is_number() ? found->get<double>() : 0.0;
        };
        // Erased before the text is looked at, so a partial with empty text takes back the earlier
        // one.
        partials.erase(*speaker);
        TranscriptCue cue(Uuid::random(), *speaker, seconds("start"), seconds("end"), *text);
        if (!cue.text().empty()) partials.emplace(*speaker, std::move(cue));
    }

    void readId(const nlohmann::json& json) {
        if (const std::string* text = stringMember(json, "id"))
            if (std::optional<Uuid> parsed = Uuid::parse(*text)) id = parsed;
    }

    MeetingSessionRecord record() && {
        // Needs at least one applied line, or firstAt is empty; read checks that first. Without a
        // stop, lines at 10:00:00 and 10:00:05 give a meeting that ends at 10:00:05.
        const TimePoint start = startedAt.value_or(*firstAt);
        std::string trimmed = unicode_text::trimmed(title);
        if (trimmed.empty()) trimmed = MeetingNotesFormatter::defaultMeetingTitle(start);
        // Words still pending at the end become cues, placed after the committed ones.
        for (auto& [speaker, partial] : partials) cues.push_back(std::move(partial));
        return MeetingSessionRecord(id.value_or(Uuid::random()), std::move(trimmed), mode, start,
                                    stoppedAt.value_or(lastAt), std::move(notes), std::move(cues));
    }
};

// The file's bytes up to the limit; absent if it is missing or not a regular file (a pipe
// would block the launch).
std::optional<std::string> readPrefix(const fs::path& file, std::size_t limit) {
    // O_NONBLOCK lets the open return even for a pipe, and O_NOFOLLOW refuses a symbolic link as
    // the last part of the path. The type is then checked on the opened file itself.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    std::optional<std::string> text;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        text.emplace();
        char buffer[65536];
        while (text->size() < limit) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            // Cuts the last block at the limit: with a limit of 100000, a full first read adds
            // 65536 bytes and the second at most 34464.
            text->append(buffer, std::min(static_cast<std::size_t>(count), limit - text->size()));
        }
    }
    ::close(fd);
    return text;
}

}  // namespace

MeetingJournal::MeetingJournal(fs::path file) : file_(std::move(file)) {}

MeetingJournal::~MeetingJournal() {
    closeFile();
}

void MeetingJournal::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void MeetingJournal::begin(const MeetingSessionController& session, TimePoint at) {
    const std::optional<MeetingSessionRecord>& finished = session.state().record();
    // A meeting that has already finished keeps its record's id; a running one gets a new id,
    // which later rewrites reuse.
    meetingId_ = finished ? finished->id() : Uuid::random();
    open_ = true;
    rewrite(session, at);
}

// The old journal stays in place until the new file is complete. On failure fd_ is left at -1,
// which makes the next sync come back here.
void MeetingJournal::rewrite(const MeetingSessionController& session, TimePoint at) {
    closeFile();
    damaged_ = false;
    if (!makePrivateFolders(file_.parent_path())) {
        debugNote("could not make the folder");
        return;
    }
    fs::path fresh = file_;
    fresh += ".new";
    const int fd = ::open(fresh.c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        debugNote("could not create the file");
        return;
    }
    // A file left by an earlier run may have had another mode.
    ::fchmod(fd, 0600);
    fd_ = fd;
    size_ = 0;
    // An empty optional differs from every value, even an empty title, so changesSince now returns
    // the whole meeting.
    title_.reset();
    mode_.reset();
    notes_.reset();
    cueCount_ = 0;
    stopped_ = false;
    partials_.clear();
    const nlohmann::json meeting = {
        {"id", meetingId_.string()},
        {"startedAt", iso_timestamp::format(session.startedAt().value_or(at))}};
    append(line({{"meeting", meeting}}, at) + changesSince(session, at));
    // The data is synced before the rename, so the journal's name does not pass to a file whose
    // contents may still be lost. The descriptor stays valid across the rename, and later syncs
    // append through it.
    if (fd_ < 0 || damaged_ || ::fsync(fd_) != 0 || ::rename(fresh.c_str(), file_.c_str()) != 0) {
        debugNote("could not write the file");
        closeFile();
        ::unlink(fresh.c_str());
        return;
    }
    syncFolder(file_.parent_path());
}

void MeetingJournal::sync(const MeetingSessionController& session, TimePoint at) {
    if (!open_) return;
    // Lines can only add cues, so a session with fewer cues than the file needs a rewrite, as do a
    // closed, damaged or oversized file.
    if (fd_ < 0 || damaged_ || size_ > compactionBytes || session.cues().size() < cueCount_) {
        rewrite(session, at);
        return;
    }
    std::string changes = changesSince(session, at);
    if (changes.empty()) changes = line(nlohmann::json::object(), at);
    append(changes);
    if (fd_ >= 0 && ::fdatasync(fd_) != 0) debugNote("could not sync the file");
}

std::string MeetingJournal::changesSince(const MeetingSessionController& session, TimePoint at) {
    std::string lines;
    if (title_ != session.title()) {
        title_ = session.title();
        lines += line({{"title", *title_}}, at);
    }
    if (mode_ != session.mode()) {
        mode_ = session.mode();
        lines += line({{"mode", meeting_capture_mode::rawValue(*mode_)}}, at);
    }
    if (notes_ != session.adviserNotes()) {
        notes_ = session.adviserNotes();
        lines += line({{"adviserNotes", *notes_}}, at);
    }
    // Cues go before partials, because reading a cue drops the pending words of its speaker; the
    // other way round, new words would be lost.
    for (; cueCount_ < session.cues().size(); ++cueCount_)
        lines += line({{"cue", session.cues()[cueCount_].toJson()}}, at);
    lines += partialChanges(session, at);
    const std::optional<MeetingSessionRecord>& finished = session.state().record();
    // Written once per file, and stamped with the meeting's own end rather than the moment of this
    // sync, since reading takes the stamp as the end.
    if (finished && !stopped_) {
        stopped_ = true;
        // The record made at the stop has an id of its own, which exports and sends use.
        lines += line({{"stopped", {{"id", finished->id().string()}}}}, finished->endedAt());
    }
    return lines;
}

// The words on screen that are not a cue yet: a crash loses at most what was heard since
// the last sync.
std::string MeetingJournal::partialChanges(const MeetingSessionController& session, TimePoint at) {
    std::string lines;
    const double now = session.elapsedSeconds(at);
    for (const MeetingSpeaker speaker : {MeetingSpeaker::adviser, MeetingSpeaker::client}) {
        const auto heard = session.partialTextBySpeaker().find(speaker);
        const std::string text =
            heard == session.partialTextBySpeaker().end() ? std::string() : heard->second;
        Partial& journalled = partials_[speaker];
        if (journalled.text == text) continue;
        // The start is set only when words follow silence. Words first seen at 12.0 seconds and
        // grown at 13.0 give two lines that both start at 12.0 and end at 12.0 and 13.0. When the
        // words vanish, a line with empty text is written.
        if (journalled.text.empty()) journalled.start = now;
        journalled.text = text;
        lines += line({{"partial",
                        {{"speaker", meeting_speaker::rawValue(speaker)},
                         {"text", text},
                         {"start", journalled.start},
                         {"end", now}}}},
                      at);
    }
    return lines;
}

void MeetingJournal::append(std::string_view lines) {
    if (fd_ < 0) return;
    if (!writeAll(fd_, lines)) {
        debugNote("could not append");
        // The size is left alone, as the next sync rewrites the file and counts afresh.
        damaged_ = true;
        return;
    }
    size_ += lines.size();
}

void MeetingJournal::remove() {
    closeFile();
    open_ = false;
    if (::unlink(file_.c_str()) != 0 && errno != ENOENT) debugNote("could not remove the file");
}

std::optional<MeetingSessionRecord> MeetingJournal::read(std::string_view text) {
    Reading reading;
    while (!text.empty()) {
        // A last line without a line break ends at the end of the text. In "ab\ncd" the first pass
        // takes "ab" and removes three characters, the second takes "cd" and empties the text.
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::optional<nlohmann::json> record = parseLine(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        if (!record) continue;
        // A line without a readable moment is passed over too.
        if (const std::optional<TimePoint> at = iso_timestamp::member(*record, "at"))
            reading.apply(*record, *at);
    }
    if (!reading.firstAt) return std::nullopt;
    return std::move(reading).record();
}

std::optional<MeetingSessionRecord> MeetingJournal::recover(const fs::path& file) {
    const std::optional<std::string> text = readPrefix(file, maxReadBytes);
    return text ? read(*text) : std::nullopt;
}

}  // namespace quendra
