#include "core/meeting/web_vtt_formatter.hpp"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>
#include <optional>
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

// A value that is not negative, in at least `digits` digits. Written by hand because printf's
// parsing of its format cost more than the rest of a cue.
void appendPadded(std::string& out, long long value, std::ptrdiff_t digits) {
    char text[24];
    char* const end = std::to_chars(std::begin(text), std::end(text), value).ptr;
    if (end - text < digits) out.append(static_cast<std::size_t>(digits - (end - text)), '0');
    out.append(text, end);
}

void appendTimestamp(std::string& out, double seconds) {
    const long long ms = std::llround(clampedSeconds(seconds) * 1000);
    appendPadded(out, ms / 3600000, 2);
    out += ':';
    appendPadded(out, ms % 3600000 / 60000, 2);
    out += ':';
    appendPadded(out, ms % 60000 / 1000, 2);
    out += '.';
    appendPadded(out, ms % 1000, 3);
}

// Whether the code point is a character of its own next to any other such code point. Of the
// grapheme cluster break classes only marks, the joiner, prepended marks, Hangul jamo,
// regional indicators and CR LF take part in a rule that joins code points (emoji sequences
// need the joiner, the Indic conjunct rule a virama, which is a mark), so the classes Other
// and Control stand alone. Ill-formed bytes (negative) are left to ICU.
bool standsAlone(UChar32 c) {
    if (c < 0x80) return c >= 0 && c != '\r' && c != '\n';
    const auto kind = u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK);
    return kind == U_GCB_OTHER || kind == U_GCB_CONTROL;
}

// One character a code point, when every code point stands alone: most speech, and all of
// plain ASCII without line breaks, is counted without a break iterator.
std::optional<std::size_t> charactersIfEachStandsAlone(std::string_view text) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        UChar32 c;
        U8_NEXT(text.data(), at, text.size(), c);
        if (!standsAlone(c)) return std::nullopt;
    }
    return characters;
}

// Whether the space at `at` separates two code points that stand alone. Then it is a
// character of its own, and the texts on either side keep their counts: no rule reaches
// across it.
bool spaceSeparatesCharacters(std::string_view text, std::size_t at) {
    constexpr auto icuLengthLimit = static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
    if (at == 0 || at + 1 >= text.size() || text.size() > icuLengthLimit) return false;
    const auto length = static_cast<int32_t>(text.size());
    auto before = static_cast<int32_t>(at);
    int32_t after = before + 1;
    UChar32 previous;
    UChar32 following;
    U8_PREV(text.data(), 0, before, previous);
    U8_NEXT(text.data(), after, length, following);
    return standsAlone(previous) && standsAlone(following);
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
        if (const auto characters = charactersIfEachStandsAlone(text)) return *characters;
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

void mergeInto(MergedCue& last, const TranscriptCue& next, std::size_t nextCharacters,
               GraphemeCounter& counter) {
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
    const std::size_t untrimmedSize = text.size();
    last.cue = TranscriptCue(id, speaker, startTime, endTime, std::move(text));
    const std::string& joined = last.cue.text();
    // Nothing trimmed means both texts stand in the joined one as they were counted; across
    // a plain space their counts add up.
    if (joined.size() == untrimmedSize && spaceSeparatesCharacters(joined, joinAt))
        last.characters += 1 + nextCharacters;
    else
        last.characters = countFromJoin ? counter.countAfterJoin(joined, joinAt, last.characters)
                                        : counter.count(joined);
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
    // At most one a cue; growing instead would move every merged cue again and again.
    merged.reserve(sorted.size());
    for (const TranscriptCue* cue : sorted) {
        const std::size_t characters = counter.count(cue->text());
        if (!merged.empty() && joins(merged.back(), *cue, characters, gapSeconds))
            mergeInto(merged.back(), *cue, characters, counter);
        else
            merged.push_back({*cue, characters});
    }
    return merged;
}

// Appends the cue text as one safe payload line: every line break becomes a space, so no
// blank line can end the cue early; no "-->" is left to be read as a timing line; "&" and "<"
// are escaped so text cannot open a tag or an entity. `line` is scratch space that keeps its
// capacity from one cue to the next.
void appendPayload(std::string& document, std::string_view text, std::string& line) {
    line.clear();
    unicode_text::appendSingleLine(line, text);
    unicode_text::trim(line);
    std::size_t dashes = 0;  // the run of dashes just written
    for (const char c : line) {
        // Any run of dashes before the arrowhead collapses to one, as "--->" would otherwise
        // turn into "-->" again.
        if (c == '>' && dashes > 1) document.resize(document.size() - (dashes - 1));
        dashes = c == '-' ? dashes + 1 : 0;
        if (c == '&')
            document += "&amp;";
        else if (c == '<')
            document += "&lt;";
        else
            document += c;
    }
}

// Enough for the document unless escapes lengthen the text, so it is written without
// growing the string again and again.
std::size_t documentSizeHint(const std::vector<MergedCue>& cues) {
    // Both times of a cue below 100 hours, its voice tags and its blank line.
    constexpr std::size_t cueFrameBytes = 48;
    std::size_t size = 8;
    for (const MergedCue& merged : cues) size += merged.cue.text().size() + cueFrameBytes;
    return size;
}

}  // namespace

std::string WebVTTFormatter::render(const std::vector<TranscriptCue>& cues,
                                    double mergeGapSeconds) {
    const std::vector<MergedCue> mergedRuns = mergedCues(cues, mergeGapSeconds);
    std::string document = "WEBVTT\n\n";
    document.reserve(documentSizeHint(mergedRuns));
    std::string line;
    double previousStart = 0;
    for (const MergedCue& merged : mergedRuns) {
        const TranscriptCue& cue = merged.cue;
        const double start = std::max(cue.startTime(), previousStart);
        previousStart = start;
        const double end = std::max(cue.endTime(), start + minimumCueSeconds);
        appendTimestamp(document, start);
        document += " --> ";
        appendTimestamp(document, end);
        document += "\n<v ";
        document += meeting_speaker::rawValue(cue.speaker());
        document += '>';
        appendPayload(document, cue.text(), line);
        document += "</v>\n\n";
    }
    // The last cue's empty line is the one LF that ends the document.
    document.pop_back();
    return document;
}

std::string WebVTTFormatter::formatTimestamp(double seconds) {
    std::string text;
    appendTimestamp(text, seconds);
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
