#include "core/meeting/web_vtt_formatter.hpp"

#include <unicode/brkiter.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "core/base/unicode_text.hpp"

namespace quendra {
namespace {

constexpr std::size_t maxMergedCharacters = 320;
constexpr double minimumCueSeconds = 0.5;
// Far beyond any meeting; only keeps a corrupt time from overflowing the integer maths.
constexpr double maxFormattedSeconds = 1e12;

// NaN and negative times count as 0.
double clampedSeconds(double seconds) {
    return seconds > 0 ? std::min(seconds, maxFormattedSeconds) : 0;
}

// Counts extended grapheme clusters (what the Adviser sees as characters) with one ICU
// iterator reused for every text of a render.
class GraphemeCounter {
  public:
    GraphemeCounter() {
        UErrorCode status = U_ZERO_ERROR;
        iterator_.reset(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) throw std::runtime_error("ICU character break iterator unavailable");
    }
    ~GraphemeCounter() { utext_close(&text_); }
    GraphemeCounter(const GraphemeCounter&) = delete;
    GraphemeCounter& operator=(const GraphemeCounter&) = delete;

    std::size_t count(std::string_view text) {
        attach(text);
        return boundariesAfter(0);
    }

    // `text` begins with `joinAt` bytes that were counted before as `clustersBefore`.
    // Appending can move only the boundary at the join, never an earlier one, so only the
    // join and what follows it are counted again: a run of merges costs its length once.
    std::size_t countAfterJoin(std::string_view text, std::size_t joinAt,
                               std::size_t clustersBefore) {
        attach(text);
        const auto join = static_cast<int32_t>(joinAt);
        const std::size_t joinIsBoundary = iterator_->isBoundary(join) ? 1 : 0;
        return clustersBefore - 1 + joinIsBoundary + boundariesAfter(join);
    }

  private:
    void attach(std::string_view text) {
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&text_, text.data(), static_cast<int64_t>(text.size()), &status);
        iterator_->setText(&text_, status);
    }

    std::size_t boundariesAfter(int32_t offset) {
        std::size_t boundaries = 0;
        for (int32_t at = iterator_->following(offset); at != icu::BreakIterator::DONE;
             at = iterator_->next())
            ++boundaries;
        return boundaries;
    }

    std::unique_ptr<icu::BreakIterator> iterator_;
    UText text_ = UTEXT_INITIALIZER;
};

struct MergedCue {
    TranscriptCue cue;
    std::size_t characters;
    bool merged = false;
};

bool joins(const MergedCue& last, const TranscriptCue& next, std::size_t nextCharacters,
           double gapSeconds) {
    return last.cue.speaker() == next.speaker() &&
           next.startTime() - last.cue.endTime() <= gapSeconds &&
           last.characters + nextCharacters <= maxMergedCharacters;
}

void mergeInto(MergedCue& last, const TranscriptCue& next, GraphemeCounter& counter) {
    const Uuid id = last.cue.id();
    const MeetingSpeaker speaker = last.cue.speaker();
    const double startTime = last.cue.startTime();
    const double endTime = std::max(last.cue.endTime(), next.endTime());
    const std::size_t joinAt = last.cue.text().size();
    // A cue taken unchanged may still carry white space the constructor now trims, which
    // shifts the join, so the first merge of a run counts the whole text.
    const bool countFromJoin = last.merged && joinAt > 0;
    std::string text = std::move(last.cue).text();
    text += ' ';
    text += next.text();
    last.cue = TranscriptCue(id, speaker, startTime, endTime, std::move(text));
    last.characters = countFromJoin
                          ? counter.countAfterJoin(last.cue.text(), joinAt, last.characters)
                          : counter.count(last.cue.text());
    last.merged = true;
}

std::vector<MergedCue> mergedCues(const std::vector<TranscriptCue>& cues, double gapSeconds) {
    std::vector<const TranscriptCue*> sorted;
    sorted.reserve(cues.size());
    for (const TranscriptCue& cue : cues) {
        if (!cue.text().empty()) sorted.push_back(&cue);
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TranscriptCue* a, const TranscriptCue* b) {
                         if (a->startTime() != b->startTime())
                             return a->startTime() < b->startTime();
                         return a->endTime() < b->endTime();
                     });

    GraphemeCounter counter;
    std::vector<MergedCue> merged;
    for (const TranscriptCue* cue : sorted) {
        const std::size_t characters = counter.count(cue->text());
        if (!merged.empty() && joins(merged.back(), *cue, characters, gapSeconds))
            mergeInto(merged.back(), *cue, counter);
        else
            merged.push_back({*cue, characters});
    }
    return merged;
}

// The cue text as one safe payload line: every line break becomes a space, so no blank
// line can end the cue early; no "-->" is left to be read as a timing line; "&" and "<" are
// escaped so text cannot open a tag or an entity.
std::string payloadText(std::string_view text) {
    std::string line;
    line.reserve(text.size());
    unicode_text::appendSingleLine(line, text);
    std::string out;
    out.reserve(line.size());
    for (const char c : line) {
        if (c == '>' && out.ends_with("--")) {
            // Any run of dashes before the arrowhead collapses to one, as "--->" would
            // otherwise turn into "-->" again.
            while (out.ends_with("--")) out.pop_back();
            out += '>';
        } else if (c == '&') {
            out += "&amp;";
        } else if (c == '<') {
            out += "&lt;";
        } else {
            out += c;
        }
    }
    unicode_text::trim(out);
    return out;
}

}  // namespace

std::string WebVTTFormatter::render(const std::vector<TranscriptCue>& cues,
                                    double mergeGapSeconds) {
    std::string document = "WEBVTT\n\n";
    double previousStart = 0;
    for (const MergedCue& merged : mergedCues(cues, mergeGapSeconds)) {
        const TranscriptCue& cue = merged.cue;
        const double start = std::max(cue.startTime(), previousStart);
        previousStart = start;
        const double end = std::max(cue.endTime(), start + minimumCueSeconds);
        document += formatTimestamp(start);
        document += " --> ";
        document += formatTimestamp(end);
        document += "\n<v ";
        document += meeting_speaker::rawValue(cue.speaker());
        document += '>';
        document += payloadText(cue.text());
        document += "</v>\n\n";
    }
    // The last cue's empty line is the one LF that ends the document.
    document.pop_back();
    return document;
}

std::string WebVTTFormatter::formatTimestamp(double seconds) {
    const long long ms = std::llround(clampedSeconds(seconds) * 1000);
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", ms / 3600000,
                  ms % 3600000 / 60000, ms % 60000 / 1000, ms % 1000);
    return text;
}

std::string WebVTTFormatter::formatDurationShort(double seconds) {
    const auto s = static_cast<long long>(std::floor(clampedSeconds(seconds)));
    char text[48];
    if (s < 3600)
        std::snprintf(text, sizeof text, "%02lld:%02lld", s % 3600 / 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s % 3600 / 60, s % 60);
    return text;
}

}  // namespace quendra
