#include "core/meeting/web_vtt_formatter.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace quendra {
namespace {

constexpr MeetingSpeaker adviser = MeetingSpeaker::adviser;
constexpr MeetingSpeaker client = MeetingSpeaker::client;

TranscriptCue cue(MeetingSpeaker who, double start, double end, std::string text) {
    return TranscriptCue(Uuid::random(), who, start, end, std::move(text));
}

std::string render(const std::vector<TranscriptCue>& cues) {
    return WebVTTFormatter::render(cues, 2.0);
}

// The document's voice lines, one a cue.
std::vector<std::string> payloads(const std::vector<TranscriptCue>& cues) {
    std::vector<std::string> lines;
    const std::string document = render(cues);
    for (std::size_t at = document.find("<v "); at != std::string::npos;
         at = document.find("<v ", at + 1))
        lines.push_back(document.substr(at, document.find('\n', at) - at));
    return lines;
}

TEST(WebVTTFormatterTest, FormatTimestamp) {
    const std::pair<double, const char*> cases[] = {
        {3725.25, "01:02:05.250"},
        {-4, "00:00:00.000"},
        {0.0004, "00:00:00.000"},
        {0.0005, "00:00:00.001"},
        {59.9996, "00:01:00.000"},
        {360000, "100:00:00.000"},
        {std::numeric_limits<double>::quiet_NaN(), "00:00:00.000"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(WebVTTFormatter::formatTimestamp(seconds), expected);
    // Absurd times give some text rather than overflowing.
    EXPECT_FALSE(WebVTTFormatter::formatTimestamp(std::numeric_limits<double>::infinity()).empty());
}

TEST(WebVTTFormatterTest, FormatDurationShort) {
    const std::pair<double, const char*> cases[] = {
        {59.9, "00:59"},     {3599.99, "59:59"},
        {3600, "1:00:00"},   {-5, "00:00"},
        {65, "01:05"},       {3723, "1:02:03"},
        {43389, "12:03:09"}, {std::numeric_limits<double>::quiet_NaN(), "00:00"},
    };
    for (const auto& [seconds, expected] : cases)
        EXPECT_EQ(WebVTTFormatter::formatDurationShort(seconds), expected);
}

TEST(WebVTTFormatterTest, DocumentWithoutCuesIsTheHeaderAndOneLineFeed) {
    EXPECT_EQ(render({}), "WEBVTT\n");
    EXPECT_EQ(render({cue(adviser, 0, 1, ""), cue(client, 1, 2, " \n ")}), "WEBVTT\n");
}

TEST(WebVTTFormatterTest, MergesCloseCuesOfOneSpeaker) {
    EXPECT_EQ(
        render({cue(adviser, 0, 1.0, "Good morning."), cue(adviser, 2.5, 3.0, "Shall we start?")}),
        "WEBVTT\n\n"
        "00:00:00.000 --> 00:00:03.000\n"
        "<v Adviser>Good morning. Shall we start?</v>\n");
}

TEST(WebVTTFormatterTest, AnotherSpeakerBetweenKeepsCuesApart) {
    EXPECT_EQ(render({cue(adviser, 2.5, 3.0, "Shall we start?"), cue(client, 1.2, 2.0, "Yes."),
                      cue(adviser, 0, 1.0, "Good morning.")}),
              "WEBVTT\n\n"
              "00:00:00.000 --> 00:00:01.000\n<v Adviser>Good morning.</v>\n\n"
              "00:00:01.200 --> 00:00:02.000\n<v Client>Yes.</v>\n\n"
              "00:00:02.500 --> 00:00:03.000\n<v Adviser>Shall we start?</v>\n");
}

TEST(WebVTTFormatterTest, MergeNeedsAGapWithinTheLimitAndKeepsTheLaterEnd) {
    // Gap of exactly 2 s merges; 2.01 s does not; overlapping cues merge and keep the later end.
    EXPECT_EQ(render({cue(client, 0, 1, "a"), cue(client, 3, 4, "b")}),
              "WEBVTT\n\n00:00:00.000 --> 00:00:04.000\n<v Client>a b</v>\n");
    EXPECT_EQ(render({cue(client, 0, 1, "a"), cue(client, 3.01, 4, "b")}),
              "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n<v Client>a</v>\n\n"
              "00:00:03.010 --> 00:00:04.000\n<v Client>b</v>\n");
    EXPECT_EQ(render({cue(client, 0, 9, "a"), cue(client, 1, 2, "b")}),
              "WEBVTT\n\n00:00:00.000 --> 00:00:09.000\n<v Client>a b</v>\n");
}

TEST(WebVTTFormatterTest, MergedTextStaysWithin320Characters) {
    const std::string a200(200, 'a');
    EXPECT_EQ(
        payloads({cue(adviser, 0, 1, a200), cue(adviser, 1.5, 2, std::string(121, 'b'))}).size(),
        2u);
    EXPECT_EQ(
        payloads({cue(adviser, 0, 1, a200), cue(adviser, 1.5, 2, std::string(120, 'b'))}),
        std::vector<std::string>{"<v Adviser>" + a200 + " " + std::string(120, 'b') + "</v>"});

    // The limit counts what the Adviser sees: "e" with a combining accent, and a family emoji
    // of seven code points, are one character each.
    std::string accents, families;
    for (int i = 0; i < 120; ++i) accents += "e\u0301";
    for (int i = 0; i < 120; ++i)
        families += "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466";
    EXPECT_EQ(payloads({cue(client, 0, 1, a200), cue(client, 1, 2, accents)}).size(), 1u);
    EXPECT_EQ(payloads({cue(client, 0, 1, a200), cue(client, 1, 2, families)}).size(), 1u);
    EXPECT_EQ(payloads({cue(client, 0, 1, a200), cue(client, 1, 2, accents + "x")}).size(), 2u);

    // Spaces added by earlier merges count: 3 x 100 characters + 2 spaces = 302, so a further
    // 18 fit and 19 do not.
    const std::string c100(100, 'c');
    std::vector<TranscriptCue> run{cue(adviser, 0, 1, c100), cue(adviser, 1, 2, c100),
                                   cue(adviser, 2, 3, c100)};
    run.push_back(cue(adviser, 3, 4, std::string(18, 'd')));
    EXPECT_EQ(payloads(run).size(), 1u);
    run.back() = cue(adviser, 3, 4, std::string(19, 'd'));
    const std::vector<std::string> split = payloads(run);
    ASSERT_EQ(split.size(), 2u);
    EXPECT_EQ(split[1], "<v Adviser>" + std::string(19, 'd') + "</v>");
}

TEST(WebVTTFormatterTest, CountsTheJoinOfMergedTextsAsItIsSeen) {
    // A text that starts with a combining mark joins the space of the merge into one
    // character: 100 + 1 + 100 + (1 space with the mark) + 117 = 319, so one more character
    // still fits.
    const std::string hundred(100, 'a');
    const std::string marked = "\u0301" + std::string(117, 'b');
    const std::string document = render({cue(client, 0, 1, hundred), cue(client, 1, 2, hundred),
                                         cue(client, 2, 3, marked), cue(client, 3, 4, "c")});
    EXPECT_NE(document.find(hundred + " " + hundred + " " + marked + " c</v>"), std::string::npos)
        << document;
}

TEST(WebVTTFormatterTest, MergeLimitCountsEveryKindOfTextAsItIsSeen) {
    // Each text with its payload and its count of user-perceived characters: alone, after the
    // space a merge puts before it (a leading mark joins that space) and before the space put
    // after it (a trailing prepended mark takes that space in).
    struct Case {
        const char* text;
        std::string payload;
        std::size_t alone, afterSpace, beforeSpace;
    };
    const Case cases[] = {
        {"Shall we start?", "Shall we start?", 15, 16, 16},
        {"a\tb\u00ADc", "a\tb\u00ADc", 5, 6, 6},  // a tab and a soft hyphen
        {"date \u2014 still\u00A0here", "date \u2014 still\u00A0here", 17, 18, 18},
        {"caf\u00E9 cr\u00E8me", "caf\u00E9 cr\u00E8me", 10, 11, 11},
        {"cafe\u0301 cre\u0300me", "cafe\u0301 cre\u0300me", 10, 11, 11},
        {"\u0301bb", "\u0301bb", 3, 3, 4},
        {"a\u200Cb", "a\u200Cb", 2, 3, 3},  // the zero-width non-joiner is a mark
        {"a\u200Bb", "a\u200Bb", 3, 4, 4},  // the zero-width space is not
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466", 1, 2, 2},
        {"\U0001F469\u200D\U0001F4BB", "\U0001F469\u200D\U0001F4BB", 1, 2, 2},
        {"\U0001F1EC\U0001F1E7\U0001F1EB\U0001F1F7", "\U0001F1EC\U0001F1E7\U0001F1EB\U0001F1F7", 2,
         3, 3},
        {"\U0001F1EC\U0001F1E7\U0001F1EB", "\U0001F1EC\U0001F1E7\U0001F1EB", 2, 3, 3},
        {"\U0001F44D\U0001F3FD", "\U0001F44D\U0001F3FD", 1, 2, 2},  // skin tone
        {"\u2764\uFE0F", "\u2764\uFE0F", 1, 2, 2},                  // variation selector
        {"\u4F1A\u8B70\u3092\u59CB\u3081\u307E\u3059", "\u4F1A\u8B70\u3092\u59CB\u3081\u307E\u3059",
         7, 8, 8},
        {"\uD55C\uAE00", "\uD55C\uAE00", 2, 3, 3},
        {"\u1112\u1161\u11AB\u1100\u1173\u11AF", "\u1112\u1161\u11AB\u1100\u1173\u11AF", 2, 3, 3},
        {"\u1100\uAC00", "\u1100\uAC00", 1, 2, 2},
        {"\u0915\u094D\u0937", "\u0915\u094D\u0937", 1, 2, 2},  // a Devanagari conjunct
        {"\u06001", "\u06001", 1, 2, 2},
        {"12\u0600", "12\u0600", 3, 4, 3},
        {"one\r\ntwo", "one two", 7, 8, 8},
        {"a\rb\nc", "a b c", 5, 6, 6},
        {"a --> b", "a -> b", 7, 8, 8},
        {"fish & <chips>", "fish &amp; &lt;chips>", 14, 15, 15},
        {"a\xE2\x80" "b", "a\xE2\x80" "b", 3, 4, 4},  // a sequence cut short counts as one
    };
    const auto run = [](std::vector<std::string> texts) {
        std::vector<TranscriptCue> cues;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const auto start = static_cast<double>(i);
            cues.push_back(cue(client, start, start + 1, std::move(texts[i])));
        }
        return payloads(cues);
    };
    const auto lines = [](std::vector<std::string> texts) {
        for (std::string& text : texts) text = "<v Client>" + text + "</v>";
        return texts;
    };
    const auto as = [](std::size_t count) { return std::string(count, 'a'); };
    for (const Case& c : cases) {
        // Filled to one character under the limit, to the limit, and one over it.
        for (const std::size_t extra : {0u, 1u, 2u}) {
            SCOPED_TRACE(testing::Message() << c.text << " (" << extra << ")");
            const bool fits = extra < 2;
            const std::string lead = as(319 - c.alone + extra);
            EXPECT_EQ(run({lead, c.text}),
                      fits ? lines({lead + " " + c.payload}) : lines({lead, c.payload}));
            // A third cue joins while the two merged, with the space between, leave it room.
            const std::string before = as(318 - c.afterSpace + extra);
            EXPECT_EQ(run({before, c.text, "z"}),
                      fits ? lines({before + " " + c.payload + " z"})
                           : lines({before + " " + c.payload, "z"}));
            const std::string after = as(318 - c.beforeSpace + extra);
            EXPECT_EQ(run({c.text, after, "z"}),
                      fits ? lines({c.payload + " " + after + " z"})
                           : lines({c.payload + " " + after, "z"}));
        }
    }
}

TEST(WebVTTFormatterTest, TimesNeverRunBackwardsAndLastAtLeastHalfASecond) {
    EXPECT_EQ(render({cue(adviser, 5.0, 5.1, "short")}),
              "WEBVTT\n\n00:00:05.000 --> 00:00:05.500\n<v Adviser>short</v>\n");
    // Equal starts: the one ending first comes first, whatever the recorded order.
    EXPECT_EQ(render({cue(client, 1, 4, "long"), cue(adviser, 1, 2, "brief")}),
              "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n<v Adviser>brief</v>\n\n"
              "00:00:01.000 --> 00:00:04.000\n<v Client>long</v>\n");
}

TEST(WebVTTFormatterTest, CueTextCannotBreakTheFileStructure) {
    const std::pair<const char*, const char*> cases[] = {
        {"line one\r\nline two\nthree", "line one line two three"},
        {"a --> b", "a -> b"},
        {"a ---> b ----> c", "a -> b -> c"},
        {"blank\n\nline\r\rafter\rcr", "blank  line  after cr"},
        {"</v><c.x>fish & chips", "&lt;/v>&lt;c.x>fish &amp; chips"},
        {"&amp; 3 < 4 > 2", "&amp;amp; 3 &lt; 4 > 2"},
        {"trailing break\n", "trailing break"},
    };
    for (const auto& [text, payload] : cases) {
        const std::string document = render({cue(client, 0, 1, text)});
        EXPECT_EQ(document, "WEBVTT\n\n00:00:00.000 --> 00:00:01.000\n<v Client>" +
                                std::string(payload) + "</v>\n")
            << text;
    }
}

TEST(WebVTTFormatterTest, CuesReadAsTheyStandAreNormalisedByTheMerge) {
    // Cues read from JSON keep white space and backwards times; a merge rebuilds the cue
    // through the constructor, and the payload is trimmed in any case.
    const auto stored = [](double start, double end, const char* text) {
        return *TranscriptCue::fromJson({{"id", Uuid::random().string()},
                                         {"speaker", "Adviser"},
                                         {"startTime", start},
                                         {"endTime", end},
                                         {"text", text}});
    };
    EXPECT_EQ(render({stored(1, 0.5, "  first  "), stored(1.2, 2, " second ")}),
              "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\n<v Adviser>first    second</v>\n");
}

}  // namespace
}  // namespace quendra
