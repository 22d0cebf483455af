#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/base/uuid.hpp"
#include "core/meeting/transcript_cue.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {

// The live transcript as the drawer shows it: styled runs of text, and the edits that take
// what is shown to what should be shown without redrawing what stays.
//
// A live transcript grows to thousands of cues while the speakers' partial texts change
// several times a second, so an update costs what changed, not the whole transcript: new
// cues are appended and the partial tail is replaced. The cue list is taken as the
// session keeps it: committed cues never change and the list only grows, or is replaced by
// a list of new cues (a new meeting); the first and the last cue seen before tell which.
// Only a cue that sorts before one already shown makes the whole text be rebuilt.
class TranscriptDocument {
  public:
    enum class Style { placeholder, timestamp, adviserLabel, clientLabel, cueText, partialText };

    struct Run {
        Style style;
        // Valid UTF-8 without NUL characters, whatever the cue held.
        std::string text;

        friend bool operator==(const Run&, const Run&) = default;
    };

    // Keep the first `keepCharacters` characters (Unicode code points) of what is shown,
    // remove the rest, then append `append`.
    struct Update {
        std::size_t keepCharacters;
        std::vector<Run> append;
        bool scrollToEnd;

        friend bool operator==(const Update&, const Update&) = default;
    };

    using Partials = std::map<MeetingSpeaker, std::string>;

    // The whole text from nothing: the placeholder when there is nothing to show; else the
    // cues by start time (equal starts in list order), then the partial texts, the
    // Adviser's first.
    static std::vector<Run> render(const std::vector<TranscriptCue>& cues,
                                   const Partials& partials);

    // What to change in a view showing the result of the previous updates (nothing at
    // first) so that it shows render(cues, partials).
    Update update(const std::vector<TranscriptCue>& cues, const Partials& partials);

  private:
    static void appendCue(std::vector<Run>& runs, const TranscriptCue& cue,
                          std::size_t& characters);
    static void appendPartials(std::vector<Run>& runs, const std::array<std::string, 2>& partials,
                               std::size_t& characters);

    bool continuesShownCues(const std::vector<TranscriptCue>& cues) const;

    bool showsPlaceholder_ = false;
    // Cues of the list seen last, and that list's first and last cue.
    std::size_t seenCues_ = 0;
    std::optional<Uuid> firstSeenId_;
    std::optional<Uuid> lastSeenId_;
    // Start of the last cue in the shown order.
    double lastShownStart_ = 0;
    std::size_t cueCharacters_ = 0;
    std::size_t shownCharacters_ = 0;
    // Adviser, Client.
    std::array<std::string, 2> shownPartials_;
};

}  // namespace quendra
