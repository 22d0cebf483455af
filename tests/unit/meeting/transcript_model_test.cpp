/*
 * Checks the values a meeting is stored as: speaker and mode names, identifiers, cues and the
 * session record that holds them, along with their JSON form. The cue constructor normalises times
 * and text, whereas reading a cue from JSON takes them as they stand. Reading yields no value when
 * a field is missing, mistyped or malformed, so one bad cue makes the whole record unreadable. The
 * helpers below supply valid defaults, and each test changes only what it is about.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "core/base/unicode_text.hpp"
#include "core/base/uuid.hpp"
#include "core/meeting/meeting_session_record.hpp"
#include "core/meeting/transcript_cue.hpp"
#include "core/speech/meeting_capture_mode.hpp"
#include "core/speech/meeting_speaker.hpp"

namespace quendra {
namespace {

using namespace std::chrono;
using TimePoint = system_clock::time_point;

// The JSON tests spell this instant out as 2025-03-04T09:15:00, so changing it means changing
// their strings too.
const TimePoint t0 = sys_days{2025y / March / 4} + 9h + 15min;

// The random id makes two cues with the same text unequal.
TranscriptCue cue(std::string text, double start = 0, double end = 1,
                  MeetingSpeaker who = MeetingSpeaker::adviser) {
    return TranscriptCue(Uuid::random(), who, start, end, std::move(text));
}

// The default span is 65 seconds. The notes carry outer white space on purpose, to show that the
// record does not trim them as a cue trims its text.
MeetingSessionRecord record(std::vector<TranscriptCue> cues, TimePoint start = t0,
                            TimePoint end = t0 + 65s) {
    return MeetingSessionRecord(Uuid::random(), "Review", MeetingCaptureMode::onlineMeeting, start,
                                end, "  notes \n", std::move(cues));
}

// The raw values are also what the JSON holds, so renaming one would make stored records
// unreadable. Lookup neither trims nor folds case.
TEST(MeetingSpeakerTest, RawValuesAreExactAndCaseSensitive) {
    EXPECT_EQ(meeting_speaker::rawValue(MeetingSpeaker::adviser), "Adviser");
    EXPECT_EQ(meeting_speaker::rawValue(MeetingSpeaker::client), "Client");
    EXPECT_EQ(meeting_speaker::fromRawValue("Client"), MeetingSpeaker::client);
    EXPECT_EQ(meeting_speaker::fromRawValue("Adviser"), MeetingSpeaker::adviser);
    for (const char* wrong : {"adviser", "CLIENT", " Client", ""})
        EXPECT_FALSE(meeting_speaker::fromRawValue(wrong));
    EXPECT_EQ(meeting_speaker::allCases.front(), MeetingSpeaker::adviser);
}

TEST(MeetingCaptureModeTest, NamesOfEveryCase) {
    // Has to be fatal, because the next line indexes the list.
    ASSERT_EQ(meeting_capture_mode::allCases.size(), 2u);
    EXPECT_EQ(meeting_capture_mode::allCases[0], MeetingCaptureMode::onlineMeeting);
    EXPECT_EQ(meeting_capture_mode::displayName(MeetingCaptureMode::onlineMeeting),
              "Online Meeting (Mic + Audio)");
    EXPECT_EQ(meeting_capture_mode::shortName(MeetingCaptureMode::onlineMeeting), "Online");
    EXPECT_EQ(meeting_capture_mode::displayName(MeetingCaptureMode::inPerson),
              "In-Person (Mic Only)");
    EXPECT_EQ(meeting_capture_mode::shortName(MeetingCaptureMode::inPerson), "In-Person");
    EXPECT_EQ(meeting_capture_mode::fromRawValue("inPerson"), MeetingCaptureMode::inPerson);
    EXPECT_EQ(meeting_capture_mode::rawValue(MeetingCaptureMode::onlineMeeting), "onlineMeeting");
    EXPECT_FALSE(meeting_capture_mode::fromRawValue("InPerson"));
}

// Version 4 puts 4 in the high half of byte 6 and the bits 10 at the top of byte 8. Byte 6 thus
// lies in 0x40 to 0x4F and byte 8 in 0x80 to 0xBF, which the two shifts reduce to 4 and 2.
TEST(UuidTest, RandomIdentifiersAreVersion4AndReadBackFromText) {
    std::set<Uuid> seen;
    for (int i = 0; i < 100; ++i) {
        const Uuid id = Uuid::random();
        EXPECT_EQ(id.bytes()[6] >> 4, 4);
        EXPECT_EQ(id.bytes()[8] >> 6, 2);
        EXPECT_EQ(Uuid::parse(id.string()), id);
        seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 100u);
}

// Upper-case digits are accepted but written back in lower case, so compare parsed values rather
// than their text. The refused forms lack the hyphens, are one digit short, or have a wrong
// character in place of a digit or hyphen.
TEST(UuidTest, ParsesOnlyTheHyphenatedHexForm) {
    const std::optional<Uuid> upper = Uuid::parse("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->string(), "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d");
    for (const char* bad :
         {"", "0a1b2c3d4e5f4a6b8c7d9e0f1a2b3c4d", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4",
          "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4g", "{a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d}",
          "0a1b2c3d_4e5f-4a6b-8c7d-9e0f1a2b3c4d"})
        EXPECT_FALSE(Uuid::parse(bad)) << bad;
}

// A negative or NaN start becomes 0, and then an end that is NaN or before the start becomes the
// start. So 5 to 3 turns into 5 to 5, and -2 to -1 into 0 to 0.
TEST(TranscriptCueTest, ConstructorClampsTimes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double start, end, expectedStart, expectedEnd;
    } cases[] = {
        {-2.0, -1.0, 0, 0},   {5.0, 3.0, 5.0, 5.0}, {nan, 2.0, 0, 2.0},
        {1.0, nan, 1.0, 1.0}, {1.5, 2.5, 1.5, 2.5},
    };
    for (const auto& c : cases) {
        const TranscriptCue made = cue("x", c.start, c.end);
        EXPECT_EQ(made.startTime(), c.expectedStart) << c.start << " " << c.end;
        EXPECT_EQ(made.endTime(), c.expectedEnd) << c.start << " " << c.end;
    }
}

TEST(TranscriptCueTest, ConstructorTrimsUnicodeWhiteSpaceOnly) {
    EXPECT_EQ(cue("   two words \n").text(), "two words");
    EXPECT_EQ(cue("  \n \r\n\t ").text(), "");
    // No-break space, ideographic space, line and paragraph separators, next line.
    EXPECT_EQ(cue("\u00a0\u3000\u2028inner\u00a0space\u2029\u0085").text(), "inner\u00a0space");
    // Invalid UTF-8 is text, never white space.
    EXPECT_EQ(cue(" \xff \xc3").text(), "\xff \xc3");
}

// The padded " hi " is equal because the constructor trims before anything is compared. The end
// time is compared without a tolerance: 2.0000001 differs from 2.
TEST(TranscriptCueTest, EqualityComparesEveryField) {
    const Uuid id = Uuid::random();
    const TranscriptCue a(id, MeetingSpeaker::client, 1, 2, "hi");
    EXPECT_EQ(a, TranscriptCue(id, MeetingSpeaker::client, 1, 2, " hi "));
    EXPECT_NE(a, TranscriptCue(id, MeetingSpeaker::adviser, 1, 2, "hi"));
    EXPECT_NE(a, TranscriptCue(id, MeetingSpeaker::client, 1, 2.0000001, "hi"));
    EXPECT_NE(a, TranscriptCue(Uuid::random(), MeetingSpeaker::client, 1, 2, "hi"));
}

// Fractions of a second are kept, and an end before the start gives 0. For the extremes,
// subtracting the clock's raw counts first would overflow, so the span has to be worked out in a
// wider or floating-point type.
TEST(MeetingSessionRecordTest, DurationIsTheWallClockSpanAndNeverNegative) {
    EXPECT_EQ(record({}).durationSeconds(), 65);
    EXPECT_EQ(record({}, t0, t0 + 1500ms).durationSeconds(), 1.5);
    EXPECT_EQ(record({}, t0 + 10s, t0).durationSeconds(), 0);
    // The clock's two extremes are further apart than its signed count can hold.
    EXPECT_GT(record({}, TimePoint::min(), TimePoint::max()).durationSeconds(), 1.8e10);
}

TEST(MeetingSessionRecordTest, WordCountCountsRunsOfNonSpaceInCuesOnly) {
    EXPECT_EQ(record({cue("one  two\nthree"), cue("")}).wordCount(), 3u);
    EXPECT_EQ(record({}).wordCount(), 0u);
    // Unlike the live count, a no-break space and a line separator divide words here: a, b and c
    // make 3, and the second cue adds 2, its hyphenated word counting once.
    EXPECT_EQ(record({cue("a\u00a0b\u2028c"), cue("über-straße, ok")}).wordCount(), 5u);
    EXPECT_EQ(unicode_text::wordCount(" \t\n "), 0u);
}

TEST(MeetingSessionRecordTest, KeepsFieldsAsGivenAndComparesCuesInOrder) {
    const TranscriptCue a = cue("a"), b = cue("b");
    MeetingSessionRecord first = record({a, b});
    EXPECT_EQ(first.adviserNotes(), "  notes \n");
    MeetingSessionRecord second = first;
    EXPECT_EQ(first, second);
    second.setCues({b, a});
    EXPECT_NE(first, second);
    // Puts the order back first, so that the title is the only difference in the last comparison.
    second.setCues({a, b});
    second.setTitle("Other");
    EXPECT_NE(first, second);
}

TEST(TranscriptJsonTest, RecordReadsBackEqualToTheOneWritten) {
    // The odd nanoseconds show that no precision is lost in the text form. Adding them also needs
    // a system clock that ticks in nanoseconds, or the conversion to TimePoint would not compile.
    MeetingSessionRecord original =
        record({cue("first", 0.25, 1.5), cue("second", 2, 3, MeetingSpeaker::client)},
               t0 + 123456789ns, t0 + 2h);
    original.setMode(MeetingCaptureMode::inPerson);
    const nlohmann::json json = original.toJson();
    EXPECT_EQ(json["mode"], "inPerson");
    EXPECT_EQ(json["startedAt"], "2025-03-04T09:15:00.123456789Z");
    EXPECT_EQ(json["cues"][1]["speaker"], "Client");
    EXPECT_EQ(json["id"], original.id().string());
    EXPECT_EQ(MeetingSessionRecord::fromJson(nlohmann::json::parse(json.dump())), original);

    // Half a second before the epoch is a negative count. The seconds must be rounded down, to
    // 23:59:59 plus .5; rounding towards zero would land on midnight.
    const TimePoint beforeEpoch = sys_days{1969y / December / 31} + 23h + 59min + 59s + 500ms;
    const MeetingSessionRecord old = record({}, beforeEpoch, t0);
    EXPECT_EQ(old.toJson()["startedAt"], "1969-12-31T23:59:59.500000000Z");
    EXPECT_EQ(MeetingSessionRecord::fromJson(old.toJson()), old);
}

// Neither the negative times nor the padding are corrected, and an end before the start is kept.
// That lets a stored cue be written back and read again as the same value.
TEST(TranscriptJsonTest, CueIsReadAsItStands) {
    const nlohmann::json json = {{"id", "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d"},
                                 {"speaker", "Adviser"},
                                 {"startTime", -3},
                                 {"endTime", -4.5},
                                 {"text", "  padded  "}};
    const std::optional<TranscriptCue> read = TranscriptCue::fromJson(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->startTime(), -3);
    EXPECT_EQ(read->endTime(), -4.5);
    EXPECT_EQ(read->text(), "  padded  ");
    EXPECT_EQ(TranscriptCue::fromJson(read->toJson()), read);
}

TEST(TranscriptJsonTest, MissingOrMistypedValuesReadAsNothing) {
    const nlohmann::json good = cue("x").toJson();
    for (const char* key : {"id", "speaker", "startTime", "endTime", "text"}) {
        nlohmann::json missing = good;
        missing.erase(key);
        EXPECT_FALSE(TranscriptCue::fromJson(missing)) << key;
        nlohmann::json mistyped = good;
        // A number is the wrong type for text and a string is wrong for the two times. For the id
        // and speaker a string is the right type, so "3" is refused for its value instead.
        mistyped[key] = key == std::string("text") ? nlohmann::json(3) : nlohmann::json("3");
        EXPECT_FALSE(TranscriptCue::fromJson(mistyped)) << key;
    }
    for (const nlohmann::json& other :
         {nlohmann::json(), nlohmann::json::array(), nlohmann::json("cue")})
        EXPECT_FALSE(TranscriptCue::fromJson(other));
    nlohmann::json lower = good;
    lower["speaker"] = "adviser";
    EXPECT_FALSE(TranscriptCue::fromJson(lower));

    const nlohmann::json goodRecord = record({cue("x")}).toJson();
    // The dates fail for a trailing space, a 29 February outside a leap year, a missing T, hour
    // 24, a point without digits, ten fraction digits, and an offset in place of Z. Year 9999 is a
    // valid date, but a signed 64-bit count of nanoseconds ends in 2262.
    const std::pair<const char*, nlohmann::json> badRecords[] = {
        {"startedAt", "2025-03-04T09:15:00Z "},
        {"startedAt", "2025-02-29T09:15:00Z"},
        {"startedAt", "2025-03-04 09:15:00Z"},
        {"startedAt", "2025-03-04T24:00:00Z"},
        {"startedAt", "2025-03-04T09:15:00.Z"},
        {"startedAt", "2025-03-04T09:15:00.1234567890Z"},
        {"endedAt", "2025-03-04T09:15:00+01:00"},
        {"endedAt", "9999-12-31T00:00:00Z"},
        {"endedAt", 1741079700},
        {"mode", "online"},
        {"cues", nlohmann::json::array({1})},
        {"cues", nlohmann::json::object()},
        {"adviserNotes", nullptr},
        {"title", nlohmann::json::array()},
    };
    for (const auto& [key, value] : badRecords) {
        nlohmann::json changed = goodRecord;
        changed[key] = value;
        EXPECT_FALSE(MeetingSessionRecord::fromJson(changed)) << key << " " << value;
    }
    // The writer gives nine fraction digits but the reader takes fewer, and .5 means 500
    // milliseconds, not 5 nanoseconds.
    nlohmann::json shortFraction = goodRecord;
    shortFraction["endedAt"] = "2025-03-04T09:15:07.5Z";
    const std::optional<MeetingSessionRecord> read = MeetingSessionRecord::fromJson(shortFraction);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->endedAt(), t0 + 7500ms);
}

}  // namespace
}  // namespace quendra
