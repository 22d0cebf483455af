/*
 * Covers two steps: sanitizeFilename reduces a suggested name to a single path component that fits
 * the length limit, and uniqueDestinationURL joins it to a directory and adds a number while the
 * name is taken. The first tests use tables of names, the fixture tests use a real temporary
 * directory, and the last test replaces the lookup on disk with a callback to reach the end of the
 * numbering.
 */
#include "core/base/download_helper.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

namespace quendra {
namespace {

using namespace std::string_literals;
using ::testing::MatchesRegex;

constexpr std::string_view fallback = DownloadHelper::fallbackFilename;

std::string repeated(std::string_view piece, std::size_t times) {
    std::string text;
    for (std::size_t i = 0; i < times; ++i) text += piece;
    return text;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx; 0xC0 masks the two leading
// bits.
bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

struct SanitizeCase {
    std::optional<std::string> name;
    std::string expected;
};

TEST(DownloadHelperTest, SanitizeKeepsOnlyASafeLastComponent) {
    // Backslashes do not separate components here: "..\..\boot.ini", with them replaced and its
    // leading dots dropped, ends as "_.._boot.ini". A name made only of blanks gives the fallback,
    // but a tab in front of other text becomes an underscore. Trailing slashes are ignored, so
    // "exports/2024/" gives "2024".
    const std::vector<SanitizeCase> cases{
        {std::nullopt, std::string(fallback)},
        {"", std::string(fallback)},
        {" \n\t\r ", std::string(fallback)},
        {"Report.docx", "Report.docx"},
        {"  Report.docx  ", "Report.docx"},
        // Only the final component survives, wherever the name tries to point.
        {"../../etc/passwd", "passwd"},
        {"/home/adviser/.ssh/authorized_keys", "authorized_keys"},
        {"exports/2024/", "2024"},
        {"exports///", "exports"},
        {"///", std::string(fallback)},
        {"../", std::string(fallback)},
        {"/..", std::string(fallback)},
        // Characters that separate paths here or elsewhere, and controls that break lines.
        {"C:\\Users\\adviser\\notes.txt", "C__Users_adviser_notes.txt"},
        {"..\\..\\boot.ini", "_.._boot.ini"},
        {"a:b.csv", "a_b.csv"},
        {"a\0b.txt"s, "a_b.txt"},
        {"\0"s, "_"},
        {"line\nbreak\r\ttab.csv", "line_break__tab.csv"},
        {"\tindented.txt", "_indented.txt"},
        // Hidden files and names that are only dots and blanks.
        {".profile", "profile"},
        {"...hidden.txt", "hidden.txt"},
        {".", std::string(fallback)},
        {"..", std::string(fallback)},
        {". . .", std::string(fallback)},
        {" .\u00A0.\u3000. ", std::string(fallback)},
        {". report.pdf", "report.pdf"},
        {"report..pdf.", "report..pdf."},
        // Non-ASCII names are kept; Unicode blanks around them are not.
        {"\u00A0Résumé – 客户 🙂.docx\u2003", "Résumé – 客户 🙂.docx"},
        {"Ünïcødé\u3000", "Ünïcødé"},
        // Bytes that are not UTF-8 are not white space and are kept as they are.
        {"\xff\xfe.bin", "\xff\xfe.bin"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadHelper::sanitizeFilename(c.name, fallback), c.expected)
            << (c.name ? *c.name : "<none>");
    }
}

TEST(DownloadHelperTest, SanitizeUsesTheCallersFallback) {
    EXPECT_EQ(DownloadHelper::sanitizeFilename(std::nullopt, "Quendra-Export"), "Quendra-Export");
    EXPECT_EQ(DownloadHelper::sanitizeFilename("/./..", "Quendra-Export"), "Quendra-Export");
}

struct LongNameCase {
    // Printed through SCOPED_TRACE, as the long names themselves are hard to tell apart.
    std::string label;
    std::string base;
    std::string extension;  // expected to be kept, with its dot
};

// Names longer than a file system stores are shortened before the extension, between
// whole characters.
TEST(DownloadHelperTest, LongNamesAreCutBetweenCharactersKeepingTheExtension) {
    // The repeated units differ in size: 1, 2, 3, 3 (a letter plus its two-byte accent) and 18
    // bytes (three four-byte emoji and two three-byte joiners). Repeated, each base is at least
    // 300 bytes long.
    const std::vector<LongNameCase> cases{
        {"ascii", repeated("a", 300), ".docx"},
        {"two-byte letters", repeated("é", 200), ".pdf"},
        {"three-byte letters", repeated("客", 120), ".csv"},
        {"letters with combining accents", repeated("e\u0301", 150), ".txt"},
        {"joined emoji", repeated("👩‍👩‍👧", 30), ".md"},
    };
    for (const auto& c : cases) {
        const std::string name = DownloadHelper::sanitizeFilename(c.base + c.extension, fallback);
        SCOPED_TRACE(c.label);
        ASSERT_LE(name.size(), DownloadHelper::maxFilenameBytes);
        ASSERT_TRUE(name.ends_with(c.extension)) << name;
        const std::string kept = name.substr(0, name.size() - c.extension.size());
        ASSERT_FALSE(kept.empty());
        // A prefix of the base means characters were dropped from its end and nothing was
        // replaced.
        ASSERT_TRUE(c.base.starts_with(kept));
        // What follows the cut starts a new character: no continuation byte, no combining
        // accent, no joiner.
        const std::string rest = c.base.substr(kept.size());
        EXPECT_FALSE(isContinuationByte(rest[0]));
        EXPECT_FALSE(rest.starts_with("\u0301"));
        EXPECT_FALSE(rest.starts_with("\u200D"));
        // No more than one character (the longest here is 18 bytes) was given up.
        EXPECT_GT(name.size(), DownloadHelper::maxFilenameBytes - 18);
    }
}

TEST(DownloadHelperTest, LongNamesWithoutAUsableExtensionAreCutAsAWhole) {
    // The last: an extension that leaves no room for the first letter, which must not be
    // dropped to leave a hidden ".xxx" file.
    for (const std::string& original :
         {repeated("x", 400), "a." + repeated("é", 200), "客." + repeated("x", 252)}) {
        const std::string name = DownloadHelper::sanitizeFilename(original, fallback);
        ASSERT_LE(name.size(), DownloadHelper::maxFilenameBytes);
        // The longest character at a cut here has two bytes, so at most one byte goes unused.
        EXPECT_GE(name.size(), DownloadHelper::maxFilenameBytes - 1);
        EXPECT_TRUE(original.starts_with(name));
        EXPECT_FALSE(isContinuationByte(original[name.size()]));
    }
}

// The base is one letter carrying 200 accents, a single visible character of 401 bytes, so a cut
// between whole characters would leave nothing. With a one-byte "e" and two-byte accents, the
// expected substring ends between code points as long as maxFilenameBytes - 4 is odd.
TEST(DownloadHelperTest, ACharacterLongerThanTheRoomIsCutBetweenCodePoints) {
    const std::string base = "e" + repeated("\u0301", 200);
    EXPECT_EQ(DownloadHelper::sanitizeFilename(base + ".txt", fallback),
              base.substr(0, DownloadHelper::maxFilenameBytes - 4) + ".txt");
}

class UniqueDestinationTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quendra-downloads-XXXXXX").string();
        // mkdtemp writes the generated name over the X's, so it needs the string's own mutable
        // buffer.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(directory); }

    void create(const std::string& name) {
        // Opening the stream is enough to make an empty file, which then occupies the name.
        std::ofstream file(directory / name);
        ASSERT_TRUE(file) << name;
    }

    std::filesystem::path unique(std::optional<std::string_view> name) {
        return DownloadHelper::uniqueDestinationURL(directory, name);
    }

    std::filesystem::path directory;
};

TEST_F(UniqueDestinationTest, FreeNameIsUsedAsItIs) {
    EXPECT_EQ(unique("Report.docx"), directory / "Report.docx");
    EXPECT_EQ(unique(std::nullopt), directory / "Quendra-Download");
    EXPECT_EQ(unique("  "), directory / "Quendra-Download");
}

TEST_F(UniqueDestinationTest, NameFromAPageStaysInTheDirectory) {
    EXPECT_EQ(unique("../../etc/passwd"), directory / "passwd");
    EXPECT_EQ(unique("/tmp/evil"), directory / "evil");
    EXPECT_EQ(unique(".."), directory / "Quendra-Download");
}

// Numbering starts at 2, as the plain name counts as the first copy, and skips numbers in use:
// with Report.docx and Report (2).docx present the next is 3. Only the part after the last dot is
// the extension, hence "archive.tar (2).gz".
TEST_F(UniqueDestinationTest, CollisionsAreNumberedBeforeTheExtension) {
    create("Report.docx");
    create("Report (2).docx");
    create("notes");
    create("archive.tar.gz");
    create("Quendra-Download");
    EXPECT_EQ(unique("Report.docx"), directory / "Report (3).docx");
    EXPECT_EQ(unique("notes"), directory / "notes (2)");
    EXPECT_EQ(unique("archive.tar.gz"), directory / "archive.tar (2).gz");
    EXPECT_EQ(unique(std::nullopt), directory / "Quendra-Download (2)");
}

TEST_F(UniqueDestinationTest, FoldersAndBrokenLinksAreTaken) {
    std::filesystem::create_directory(directory / "Exports");
    // std::filesystem::exists follows links and reports false for this one, so a lookup built on
    // it alone would hand out link.csv.
    std::filesystem::create_symlink(directory / "missing-target", directory / "link.csv");
    EXPECT_EQ(unique("Exports"), directory / "Exports (2)");
    EXPECT_EQ(unique("link.csv"), directory / "link (2).csv");
}

TEST_F(UniqueDestinationTest, SuccessiveDownloadsOfOneNameGetTheirOwnFiles) {
    std::vector<std::filesystem::path> saved;
    for (int i = 0; i < 3; ++i) {
        saved.push_back(unique("Statement.pdf"));
        // The file has to exist before the next round, or the same name would be returned again.
        create(saved.back().filename().string());
    }
    EXPECT_EQ(saved, (std::vector{directory / "Statement.pdf", directory / "Statement (2).pdf",
                                  directory / "Statement (3).pdf"}));
}

TEST_F(UniqueDestinationTest, NumberedLongNamesStillFitAndCanBeWritten) {
    const std::string original = repeated("客", 100) + ".xlsx";
    // The original has 305 bytes. Each round writes its file, so the next one needs a number, and
    // room for " (2)" must come out of the repeated letters while the extension stays.
    for (const std::string tail : {"客.xlsx", "客 (2).xlsx", "客 (3).xlsx"}) {
        const std::filesystem::path path = unique(original);
        const std::string name = path.filename().string();
        EXPECT_LE(name.size(), DownloadHelper::maxFilenameBytes);
        EXPECT_TRUE(name.starts_with("客客") && name.ends_with(tail)) << name;
        std::ofstream file(path);
        ASSERT_TRUE(file) << name;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), {}), 3);
}

TEST(DownloadHelperTest, AfterEveryNumberedCopyARandomNameIsUsedUnchecked) {
    const std::filesystem::path directory = "/downloads";
    std::vector<std::filesystem::path> asked;
    const auto everythingExists = [&](const std::filesystem::path& path) {
        asked.push_back(path);
        return true;
    };
    const auto first =
        DownloadHelper::uniqueDestinationURL(directory, "Report.docx", everythingExists);
    // One plain name plus the numbers 2 to 9999 makes 9999 lookups. The random name that follows
    // is not looked up.
    ASSERT_EQ(asked.size(), 9999u);
    EXPECT_EQ(asked.front(), directory / "Report.docx");
    EXPECT_EQ(asked[1], directory / "Report (2).docx");
    EXPECT_EQ(asked.back(), directory / "Report (9999).docx");
    EXPECT_EQ(first.parent_path(), directory);
    // The pattern is a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, a
    // or b.
    EXPECT_THAT(
        first.filename().string(),
        MatchesRegex(
            "Report-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.docx"));

    const auto second = DownloadHelper::uniqueDestinationURL(directory, "notes", everythingExists);
    EXPECT_THAT(second.filename().string(), MatchesRegex("notes-[-0-9a-f]{36}"));
    // "Report-" has 7 characters and "notes-" 6; what follows is the 36-character UUID, which must
    // differ between calls.
    EXPECT_NE(first.filename().string().substr(7, 36), second.filename().string().substr(6));
}

}  // namespace
}  // namespace quendra
