/*
 * Renders the transcript as styled runs and keeps a shown copy current by edits, each giving how
 * many leading characters stay and which runs follow them. Cues form a prefix in start order;
 * partial texts sit after it and are written anew by each edit that changes the transcript. The
 * object remembers what it has shown, so updates have to be applied in the order they are
 * returned. Cues that do not extend the shown ones make it start again from an empty document.
 * Counts are in Unicode characters, not bytes.
 */
#include "core/meeting/transcript_document.hpp"

#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "core/meeting/web_vtt_formatter.hpp"

namespace quendra {
namespace {

constexpr std::string_view placeholderText =
    "Live speech-to-text appears here as soon as you start recording.\n\n"
    "In Online mode, your voice is labelled Adviser and meeting audio is labelled Client "
    "automatically.";

// Appends `text` as valid UTF-8 without NUL (text views take neither), counting the
// characters appended.
void appendClean(std::string& out, std::string_view text, std::size_t& characters) {
    static constexpr std::string_view replacement = "\xEF\xBF\xBD";
    int32_t i = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(text.data(), i, length, c);
        // U8_NEXT gives a negative value for an ill-formed sequence, and 0 is NUL; either becomes
        // one U+FFFD. An 'a', a NUL and a 'b' thus come out as 3 characters in 5 bytes.
        if (c <= 0) {
            out += replacement;
        } else {
            out.append(text.data() + start, static_cast<std::size_t>(i - start));
        }
        ++characters;
    }
}

TranscriptDocument::Run makeRun(TranscriptDocument::Style style, std::string_view text,
                                std::size_t& characters) {
    TranscriptDocument::Run run{style, {}};
    run.text.reserve(text.size());
    appendClean(run.text, text, characters);
    return run;
}

TranscriptDocument::Style labelStyle(MeetingSpeaker speaker) {
    return speaker == MeetingSpeaker::adviser ? TranscriptDocument::Style::adviserLabel
                                              : TranscriptDocument::Style::clientLabel;
}

// A start that is not a number sorts as the meeting's beginning.
double startKey(const TranscriptCue& cue) {
    // NaN compares false with everything, which would break the ordering std::stable_sort
    // requires.
    return std::isnan(cue.startTime()) ? 0 : cue.startTime();
}

// The cues from `first` on, by start time, equal starts in list order.
std::vector<const TranscriptCue*> sortedByStart(const std::vector<TranscriptCue>& cues,
                                                std::size_t first) {
    // The pointers are valid only while `cues` is unchanged. `first` must not exceed its size, or
    // the subtraction below wraps.
    std::vector<const TranscriptCue*> sorted;
    sorted.reserve(cues.size() - first);
    for (std::size_t i = first; i < cues.size(); ++i) sorted.push_back(&cues[i]);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto* a, const auto* b) { return startKey(*a) < startKey(*b); });
    return sorted;
}

// Each speaker's partial text, in the order they are shown; empty for none.
std::array<std::string, 2> partialTexts(const TranscriptDocument::Partials& partials) {
    std::array<std::string, 2> texts;
    for (std::size_t i = 0; i < meeting_speaker::allCases.size(); ++i) {
        if (auto found = partials.find(meeting_speaker::allCases[i]); found != partials.end()) {
            texts[i] = found->second;
        }
    }
    return texts;
}

}  // namespace

std::vector<TranscriptDocument::Run> TranscriptDocument::render(
    const std::vector<TranscriptCue>& cues, const Partials& partials) {
    // A new document has shown nothing, so its first update appends the whole text.
    return TranscriptDocument().update(cues, partials).append;
}

TranscriptDocument::Update TranscriptDocument::update(const std::vector<TranscriptCue>& cues,
                                                      const Partials& partialMap) {
    std::array<std::string, 2> partials = partialTexts(partialMap);
    if (cues.empty() && partials[0].empty() && partials[1].empty()) {
        if (showsPlaceholder_) return {shownCharacters_, {}, false};
        *this = TranscriptDocument();
        showsPlaceholder_ = true;
        return {0, {makeRun(Style::placeholder, placeholderText, shownCharacters_)}, false};
    }

    // The reset also clears the kept count, so the coming edit replaces everything on show.
    if (showsPlaceholder_ || !continuesShownCues(cues)) *this = TranscriptDocument();
    std::vector<const TranscriptCue*> fresh = sortedByStart(cues, seenCues_);
    // `fresh` is sorted, so its front has the earliest start. With 12 s shown last, a new cue at 9
    // s forces a rebuild, while one at 12 s is simply appended, just where a stable sort would put
    // it.
    if (seenCues_ > 0 && !fresh.empty() && startKey(*fresh.front()) < lastShownStart_) {
        // It belongs between cues already shown.
        *this = TranscriptDocument();
        fresh = sortedByStart(cues, 0);
    }
    if (fresh.empty() && partials == shownPartials_) return {shownCharacters_, {}, true};

    // Takes the count before appendCue advances it, so the cut falls right after the last shown
    // cue and the old partials go. With 40 characters of cues and 20 of partials shown, a new
    // 30-character cue gives an edit that keeps 40, and cueCharacters_ becomes 70.
    Update edit{cueCharacters_, {}, true};
    for (const TranscriptCue* cue : fresh) appendCue(edit.append, *cue, cueCharacters_);
    if (!fresh.empty()) {
        lastShownStart_ = startKey(*fresh.back());
        // Both ids follow the list's own order, not the sorted one, because continuesShownCues
        // looks them up by list position.
        if (seenCues_ == 0) firstSeenId_ = cues.front().id();
        lastSeenId_ = cues.back().id();
        seenCues_ = cues.size();
    }
    // Partials count towards what is shown but not towards cueCharacters_, so the next edit
    // overwrites them.
    shownCharacters_ = cueCharacters_;
    appendPartials(edit.append, partials, shownCharacters_);
    shownPartials_ = std::move(partials);
    return edit;
}

// Compares the count and the first and last seen ids, not the texts. The order of the tests
// matters: the size check keeps seenCues_ - 1 in range, and the zero check comes before front(),
// which needs a cue.
bool TranscriptDocument::continuesShownCues(const std::vector<TranscriptCue>& cues) const {
    if (cues.size() < seenCues_) return false;
    if (seenCues_ == 0) return true;
    return cues.front().id() == firstSeenId_ && cues[seenCues_ - 1].id() == lastSeenId_;
}

void TranscriptDocument::appendCue(std::vector<Run>& runs, const TranscriptCue& cue,
                                   std::size_t& characters) {
    runs.push_back(makeRun(Style::timestamp,
                           "[" + WebVTTFormatter::formatDurationShort(cue.startTime()) + "] ",
                           characters));
    runs.push_back(makeRun(labelStyle(cue.speaker()),
                           std::string(meeting_speaker::rawValue(cue.speaker())) + ": ",
                           characters));
    Run text = makeRun(Style::cueText, cue.text(), characters);
    // Added after makeRun has counted, so the two line breaks are counted by hand; leaving them
    // out would shift where later edits cut.
    text.text += "\n\n";
    characters += 2;
    runs.push_back(std::move(text));
}

void TranscriptDocument::appendPartials(std::vector<Run>& runs,
                                        const std::array<std::string, 2>& partials,
                                        std::size_t& characters) {
    for (std::size_t i = 0; i < partials.size(); ++i) {
        // A speaker without partial text gets no label either.
        if (partials[i].empty()) continue;
        const MeetingSpeaker speaker = meeting_speaker::allCases[i];
        runs.push_back(makeRun(
            labelStyle(speaker),
            std::string(meeting_speaker::rawValue(speaker)) + " (listening\u2026): ", characters));
        Run text = makeRun(Style::partialText, partials[i], characters);
        text.text += "\n";
        characters += 1;
        runs.push_back(std::move(text));
    }
}

}  // namespace quendra
