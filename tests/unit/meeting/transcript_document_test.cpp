/*
 * Checks how cues and partials become styled text runs, and how a stateful document turns
 * successive renders into small edits. The static render is the reference: it sorts the cues, puts
 * the partials after them and falls back to a placeholder. An update says how many leading
 * characters of the view to keep and which runs to append, so updates must be applied in order,
 * each to the text left by the one before. A small model of a text view applies them here and is
 * compared with a full render.
 */
#include "core/meeting/transcript_document.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quendra {
namespace {

using Style = TranscriptDocument::Style;
using TextRun = TranscriptDocument::Run;
using Partials = TranscriptDocument::Partials;
using Cues = std::vector<TranscriptCue>;

// Ids are built from n so that they are distinct and repeatable. The low 16 bits go into the last
// two bytes: 2000 is 0x07D0, giving 0x07 and 0xD0. One byte alone would repeat after 256 cues, and
// the long list below needs 2001 of them.
TranscriptCue cue(int n, MeetingSpeaker speaker, double start, std::string text) {
    std::array<std::uint8_t, 16> bytes{};
    bytes[15] = static_cast<std::uint8_t>(n);
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    return TranscriptCue(Uuid(bytes), speaker, start, start + 1, std::move(text));
}

// A text view as the update sees it: characters (UTF-8 code points, as the view counts
// them), each with the style it was drawn in.
struct ShownText {
    std::vector<std::string> characters;
    std::vector<Style> styles;

    void apply(const TranscriptDocument::Update& update) {
        // Growing the vectors would invent empty characters, so a keep count past the end has to
        // fail first. A fatal assertion only returns from this method; the calling test carries
        // on.
        ASSERT_LE(update.keepCharacters, characters.size());
        characters.resize(update.keepCharacters);
        styles.resize(update.keepCharacters);
        for (const TextRun& run : update.append) append(run);
    }
    void append(const TextRun& run) {
        for (char byte : run.text) {
            // UTF-8 continuation bytes have 10 as their top two bits. For an e with an acute
            // accent, bytes C3 A9, C3 starts a character and A9 joins it, so the pair counts once
            // and gets one style. This keeps both vectors the same length.
            const bool continuation = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
            // With nothing shown yet there is no last character to extend, so a stray continuation
            // byte starts one of its own.
            if (continuation && !characters.empty()) {
                characters.back() += byte;
            } else {
                characters.emplace_back(1, byte);
                styles.push_back(run.style);
            }
        }
    }
    static ShownText of(const std::vector<TextRun>& runs) {
        ShownText shown;
        for (const TextRun& run : runs) shown.append(run);
        return shown;
    }
    // Compares characters and styles but not run boundaries, so an update may split its runs
    // differently from a full render.
    friend bool operator==(const ShownText&, const ShownText&) = default;
};

// A partial whose text is empty counts as no partial, so both inputs give the placeholder.
TEST(TranscriptDocumentTest, NothingToShowGivesThePlaceholder) {
    for (const Partials& partials : {Partials{}, Partials{{MeetingSpeaker::client, ""}}}) {
        EXPECT_EQ(TranscriptDocument::render({}, partials),
                  (std::vector<TextRun>{
                      {Style::placeholder,
                       "Live speech-to-text appears here as soon as you start recording.\n\nIn "
                       "Online mode, your voice is labelled Adviser and meeting audio is "
                       "labelled Client automatically."}}));
    }
}

// The two cues starting at 65.5 keep their list order, so the sort has to be stable. Each cue
// gives three runs and each partial two.
TEST(TranscriptDocumentTest, CuesBySortedStartThenPartialsAdviserFirst) {
    const Cues cues{cue(1, MeetingSpeaker::client, 65.5, "Sounds good."),
                    cue(2, MeetingSpeaker::adviser, 3, "Hello there."),
                    cue(3, MeetingSpeaker::adviser, 65.5, "Same start, later in the list.")};
    const Partials partials{{MeetingSpeaker::client, "and the"},
                            {MeetingSpeaker::adviser, "so we"}};
    EXPECT_EQ(TranscriptDocument::render(cues, partials),
              (std::vector<TextRun>{{Style::timestamp, "[00:03] "},
                                {Style::adviserLabel, "Adviser: "},
                                {Style::cueText, "Hello there.\n\n"},
                                {Style::timestamp, "[01:05] "},
                                {Style::clientLabel, "Client: "},
                                {Style::cueText, "Sounds good.\n\n"},
                                {Style::timestamp, "[01:05] "},
                                {Style::adviserLabel, "Adviser: "},
                                {Style::cueText, "Same start, later in the list.\n\n"},
                                {Style::adviserLabel, "Adviser (listening\u2026): "},
                                {Style::partialText, "so we\n"},
                                {Style::clientLabel, "Client (listening\u2026): "},
                                {Style::partialText, "and the\n"}}));
}

TEST(TranscriptDocumentTest, OnlyAClientPartialShowsItWithoutThePlaceholder) {
    EXPECT_EQ(TranscriptDocument::render({}, {{MeetingSpeaker::client, "we were"}}),
              (std::vector<TextRun>{{Style::clientLabel, "Client (listening\u2026): "},
                                {Style::partialText, "we were\n"}}));
}

TEST(TranscriptDocumentTest, TextThatATextViewCannotTakeIsReplaced) {
    // The explicit length of 4 keeps the bytes after the embedded null; without it the string
    // would end at "a". Run 2 is the cue's text, after its timestamp and label. The null and the
    // unfinished C3 each become one replacement character.
    const Cues cues{cue(1, MeetingSpeaker::adviser, 0, std::string("a\0b\xc3", 4))};
    EXPECT_EQ(TranscriptDocument::render(cues, {})[2].text, "a\uFFFDb\uFFFD\n\n");
}

// Every step's update, applied to what the steps before it left, shows exactly what a
// full render of that step shows.
TEST(TranscriptDocumentTest, UpdatesAlwaysShowWhatAFullRenderShows) {
    struct Step {
        Cues cues;
        Partials partials;
        // Everything is redrawn; otherwise the cues shown before are kept.
        bool rebuilds;
    };
    // The accent and the emoji make bytes and characters differ: this text is 14 characters but 18
    // bytes. A keep count measured in bytes would fail the comparison.
    const TranscriptCue a = cue(1, MeetingSpeaker::adviser, 1, "Hello, caf\u00e9 \U0001F600.");
    const TranscriptCue b = cue(2, MeetingSpeaker::client, 4, "Hi.");
    const TranscriptCue c = cue(3, MeetingSpeaker::adviser, 9, "Shall we start?");
    // Starts between a and b, so once those are drawn it cannot simply be appended and the text
    // has to be rebuilt.
    const TranscriptCue early = cue(4, MeetingSpeaker::client, 2, "Sorry, late.");
    // Shares its start with c but comes later in the list, so it sorts after c and can be
    // appended.
    const TranscriptCue d = cue(5, MeetingSpeaker::client, 9, "Yes.");
    // Starts at the same time as a. A replaced list therefore cannot be recognised by start times
    // alone, nor by length, as the last sequence shows.
    const TranscriptCue other = cue(6, MeetingSpeaker::adviser, 1, "A new meeting.");
    using S = MeetingSpeaker;
    const std::vector<std::pair<const char*, std::vector<Step>>> sequences{
        {"a meeting as it is heard",
         {{{}, {}, true},
          {{}, {{S::adviser, "hel"}}, true},
          {{}, {{S::adviser, "hello"}}, false},
          {{a}, {}, false},
          {{a}, {{S::client, "h"}}, false},
          {{a}, {{S::client, "hi"}, {S::adviser, "sh"}}, false},
          {{a, b}, {{S::adviser, "shall"}}, false},
          {{a, b, c}, {}, false},
          {{a, b, c}, {}, false},
          {{a, b, c, d}, {{S::client, "yes"}}, false}}},
        {"several cues at once, out of list order among themselves",
         {{{}, {}, true}, {{c, a, b}, {}, true}, {{c, a, b, d}, {}, false}}},
        {"a cue that belongs between those shown",
         {{{a, b}, {{S::adviser, "so"}}, true},
          {{a, b, early}, {{S::adviser, "so"}}, true},
          {{a, b, early, c}, {}, false}}},
        {"partials cleared, then everything",
         {{{a}, {{S::adviser, "so"}, {S::client, "ok"}}, true},
          {{a}, {}, false},
          {{}, {}, true},
          {{}, {{S::client, "again"}}, true}}},
        {"a new meeting's list replaces the old one",
         {{{a, b, c}, {}, true}, {{other}, {}, true}, {{other, b}, {}, false}}},
        {"a list whose first cue changed", {{{a, b}, {}, true}, {{other, b, c}, {}, true}}},
        {"a new meeting as long as the old one", {{{a, b}, {}, true}, {{other, d}, {}, true}}},
    };
    for (const auto& [name, steps] : sequences) {
        // The document remembers what it last showed, so each sequence needs a fresh one, paired
        // with an empty view.
        TranscriptDocument document;
        ShownText shown;
        for (std::size_t i = 0; i < steps.size(); ++i) {
            SCOPED_TRACE(::testing::Message() << name << ", step " << i);
            const TranscriptDocument::Update update =
                document.update(steps[i].cues, steps[i].partials);
            shown.apply(update);
            EXPECT_EQ(shown,
                      ShownText::of(TranscriptDocument::render(steps[i].cues, steps[i].partials)));
            // Past the cues shown before, nothing is kept.
            const Cues& shownCues = i == 0 ? Cues{} : steps[i - 1].cues;
            // Measures the previous step's cues without their partials, because partials are
            // redrawn and not kept. An empty list is counted as 0 here, since rendering it would
            // give the placeholder's length instead.
            const std::size_t cueCharacters =
                shownCues.empty()
                    ? 0
                    : ShownText::of(TranscriptDocument::render(shownCues, {})).characters.size();
            EXPECT_EQ(update.keepCharacters, steps[i].rebuilds ? 0 : cueCharacters);
        }
    }
}

// Adding a partial to 2000 shown cues keeps every character and appends just its label and text.
// The new cue then replaces that tail: three runs for the cue and two for the partial make 5,
// while the keep count stays at the end of the old cues.
TEST(TranscriptDocumentTest, APartialChangeRedrawsOnlyThePartialTail) {
    Cues cues;
    for (int i = 0; i < 2000; ++i) cues.push_back(cue(i, MeetingSpeaker::client, i, "Words."));
    TranscriptDocument document;
    const std::size_t shown = ShownText::of(document.update(cues, {}).append).characters.size();

    const auto partial = document.update(cues, {{MeetingSpeaker::adviser, "so"}});
    EXPECT_EQ(partial.keepCharacters, shown);
    EXPECT_EQ(partial.append.size(), 2u);

    cues.push_back(cue(2000, MeetingSpeaker::client, 2000, "More."));
    const auto appended = document.update(cues, {{MeetingSpeaker::adviser, "so"}});
    EXPECT_EQ(appended.keepCharacters, shown);
    EXPECT_EQ(appended.append.size(), 5u);
    EXPECT_TRUE(appended.scrollToEnd);
}

// Repeating the empty state keeps the whole placeholder and appends nothing, so the view is not
// edited.
TEST(TranscriptDocumentTest, ThePlaceholderIsNotScrolledAndAnUnchangedRenderEditsNothing) {
    TranscriptDocument document;
    const auto first = document.update({}, {});
    EXPECT_FALSE(first.scrollToEnd);
    const auto again = document.update({}, {});
    EXPECT_EQ(again.keepCharacters, ShownText::of(first.append).characters.size());
    EXPECT_TRUE(again.append.empty());
}

}  // namespace
}  // namespace quendra
