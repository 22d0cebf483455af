#include "core/meeting/meeting_notes_formatter.hpp"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <algorithm>
#include <memory>

#include "core/base/unicode_text.hpp"
#include "core/meeting/web_vtt_formatter.hpp"

namespace quendra {
namespace {

icu::Locale localeOf(const DateLocale& where) {
    return where.locale.empty() ? icu::Locale::getDefault() : icu::Locale(where.locale.c_str());
}

// Formats `at` with `format` in the chosen time zone; empty if ICU could not build the
// format (its data missing), which leaves the rest of the text intact.
std::string formatted(std::unique_ptr<icu::DateFormat> format, UErrorCode status,
                      std::chrono::system_clock::time_point at, const DateLocale& where) {
    if (!format || U_FAILURE(status)) return {};
    if (!where.timeZone.empty())
        format->adoptTimeZone(
            icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(where.timeZone)));
    const UDate date = std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
    icu::UnicodeString text;
    format->format(date, text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

std::string headerDate(std::chrono::system_clock::time_point at, const DateLocale& where) {
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createDateTimeInstance(
        icu::DateFormat::kMedium, icu::DateFormat::kShort, localeOf(where)));
    return formatted(std::move(format), U_ZERO_ERROR, at, where);
}

// Lines joined by single LFs as they are written, so no list of lines is held on the way.
class LineJoiner {
  public:
    // The document, to append the next line's text to.
    std::string& startLine() {
        if (started_) text_ += '\n';
        started_ = true;
        return text_;
    }
    void line(std::string_view text) { startLine() += text; }
    std::string take() && { return std::move(text_); }

  private:
    std::string text_;
    bool started_ = false;
};

void writeTranscript(LineJoiner& out, const std::vector<TranscriptCue>& cues) {
    if (cues.empty()) {
        out.line("_No speech was transcribed during this recording._");
        return;
    }
    std::vector<const TranscriptCue*> sorted;
    sorted.reserve(cues.size());
    for (const TranscriptCue& cue : cues) sorted.push_back(&cue);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TranscriptCue* a, const TranscriptCue* b) {
                         return a->startTime() < b->startTime();
                     });
    for (const TranscriptCue* cue : sorted) {
        if (cue->text().empty()) continue;
        std::string& line = out.startLine();
        line += "**[";
        line += WebVTTFormatter::formatDurationShort(cue->startTime());
        line += "] ";
        line += meeting_speaker::rawValue(cue->speaker());
        line += ":** ";
        // One line per cue whatever the speech engine wrote, so spoken text cannot start a
        // heading or a new paragraph of its own.
        unicode_text::appendSingleLine(line, cue->text());
        out.line("");
    }
}

}  // namespace

std::string MeetingNotesFormatter::defaultMeetingTitle(std::chrono::system_clock::time_point at,
                                                       const DateLocale& where) {
    return "Client Meeting \u2014 " + shortDateTime(at, where);
}

std::string MeetingNotesFormatter::shortDateTime(std::chrono::system_clock::time_point at,
                                                 const DateLocale& where) {
    UErrorCode status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString(u"d MMM, h:mm a"),
                                                          localeOf(where), status);
    return formatted(std::move(format), status, at, where);
}

std::string MeetingNotesFormatter::renderMarkdown(const MeetingSessionRecord& record,
                                                  const DateLocale& where) {
    LineJoiner out;
    // The title is the heading's own line; a line break typed into it must not end it.
    unicode_text::appendSingleLine(out.startLine() += "# ", record.title());
    out.line("");
    out.line("- **Date:** " + headerDate(record.startedAt(), where));
    out.line("- **Duration:** " + WebVTTFormatter::formatDurationShort(record.durationSeconds()));
    out.line("- **Mode:** " + std::string(meeting_capture_mode::displayName(record.mode())));
    out.line("");
    if (const std::string notes = unicode_text::trimmed(record.adviserNotes()); !notes.empty()) {
        out.line("## Adviser Notes");
        out.line("");
        out.line(notes);
        out.line("");
    }
    out.line("## Transcript");
    out.line("");
    writeTranscript(out, record.cues());
    return std::move(out).take();
}

}  // namespace quendra
