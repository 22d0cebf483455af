/*
 * Searches the texts in the app's sources for words and key signs that belong to the Mac.
 * userVisibleTexts collects the texts, macWordsIn finds the words in one of them, and scan sets
 * the finds against a list of allowances. It reports both uncovered words and allowances that
 * cover nothing, and the app must have neither. Further tests run the same scan on a fixture tree
 * with known finds and check the literal reader underneath it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <span>

#include "tests/support/source_text.hpp"

namespace quendra {
namespace {

using testing::SourceLanguage;
using testing::SourceText;

// Names of things only a Mac has. A text of the app names what the desktop really uses
// instead (core/configuration/desktop_words.hpp).
constexpr std::array<std::string_view, 16> macWords{
    "Touch ID", "Face ID",         "Optic ID",           "Mac",       "macOS", "OS X",   "Apple",
    "Keychain", "System Settings", "System Preferences", "Dictation", "Siri",  "Safari", "Finder",
    "Cmd",      "OSStatus"};
// The Mac's key signs (Command, Control, Option, Shift).
constexpr std::array<std::string_view, 4> macKeySigns{"\u2318", "\u2303", "\u2325", "\u21E7"};

// A literal that holds one of the words without being a text the app shows.
struct AllowedText {
    // Must equal the path the scan reports, in full and relative to the scanned directory.
    std::string_view file;
    // Looked up with exact letter case anywhere in the text. A match excuses the whole text, along
    // with any other Mac word in it, so a long fragment is the tighter choice.
    std::string_view fragment;
    // For the reader of the list; the scan does not use it.
    std::string_view why;
};

constexpr std::array<AllowedText, 5> allowedTexts{{
    {"core/configuration/app_config.hpp", "Mozilla/5.0 (Macintosh; Intel Mac OS X",
     "the user agent sent to the web application, which may tell clients apart by it: it stays "
     "exactly as the web application knows it"},
    {"core/configuration/app_config.cpp", "/mac/version.json",
     "the update manifest's path on the downloads host, which the host serves under that name"},
    {"core/configuration/app_config.cpp", "/mac/appcast.xml",
     "the release feed's path on the downloads host, which the host serves under that name"},
    {"core/widgets/system_icon_names.cpp", "safari",
     "an icon key of the views, mapped there to the desktop's web-browser icon"},
    {"app/updates/mandatory_update_overlay_view.hpp", "safari",
     "the icon key of the download-page button, mapped to the desktop's web-browser icon"},
}};

bool isWordByte(char c) {
    // In the default "C" locale the bytes of a multi-byte UTF-8 character are not alphanumeric, so
    // a curly apostrophe after "Mac" ends the word just as a plain one does.
    return std::isalnum(static_cast<unsigned char>(c));
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    // The form with both end iterators also compares the lengths; with three iterators a shorter
    // second text would be read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

// The word as a whole word in any letter case ("Mac's" counts, "Machine" does not).
bool containsWord(std::string_view text, std::string_view word) {
    // Written as a sum because text.size() - word.size() would wrap around for a text shorter than
    // the word.
    for (std::size_t at = 0; at + word.size() <= text.size(); ++at) {
        if (!equalIgnoringCase(text.substr(at, word.size()), word)) continue;
        const bool startsWord = at == 0 || !isWordByte(text[at - 1]);
        const std::size_t end = at + word.size();
        const bool endsWord = end == text.size() || !isWordByte(text[end]);
        // A match inside a longer word does not end the search: in "Machine on a Mac" the one at 0
        // fails and the one at 13 counts.
        if (startsWord && endsWord) return true;
    }
    return false;
}

// Lists the finds in the order of the two arrays, not of the text, and each once however often it
// occurs. Overlapping entries both count, so "Mac OS X" gives "Mac" and "OS X". The views point
// into the constant arrays and outlive the text.
std::vector<std::string_view> macWordsIn(std::string_view text) {
    std::vector<std::string_view> found;
    for (std::string_view word : macWords) {
        if (containsWord(text, word)) found.push_back(word);
    }
    for (std::string_view sign : macKeySigns) {
        // A sign needs no word boundary, as it may stand right before a letter.
        if (text.find(sign) != std::string_view::npos) found.push_back(sign);
    }
    return found;
}

struct Scan {
    // "file:line: word" for every Mac word in a text that no allowance covers.
    std::vector<std::string> hits;
    // Entries have the form "file: fragment".
    std::vector<std::string> unusedAllowances;
};

Scan scan(const std::vector<SourceText>& texts, std::span<const AllowedText> allowed) {
    Scan result;
    std::vector<bool> used(allowed.size(), false);
    for (const SourceText& text : texts) {
        const auto words = macWordsIn(text.text);
        // Comes before the allowances are looked at, so one that matches only texts without Mac
        // words is still reported as unused.
        if (words.empty()) continue;
        // Takes the first allowance that fits. A second one for the same text stays unused unless
        // it covers another text.
        const auto allowance = std::find_if(allowed.begin(), allowed.end(), [&](const auto& a) {
            return a.file == text.file && text.text.find(a.fragment) != std::string::npos;
        });
        if (allowance != allowed.end()) {
            used[static_cast<std::size_t>(allowance - allowed.begin())] = true;
            continue;
        }
        // A text with two Mac words gives two hits on the same line number.
        for (std::string_view word : words) {
            result.hits.push_back(text.file + ":" + std::to_string(text.line) + ": " +
                                  std::string(word));
        }
    }
    for (std::size_t i = 0; i < allowed.size(); ++i) {
        if (!used[i]) {
            result.unusedAllowances.push_back(std::string(allowed[i].file) + ": " +
                                              std::string(allowed[i].fragment));
        }
    }
    return result;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    // The break comes before each line, so the list starts below the message it is appended to.
    for (const std::string& line : lines) text += "\n  " + line;
    return text;
}

TEST(UserVisibleTexts, NoTextOfTheAppNamesWhatOnlyAMacHas) {
    const Scan result = scan(testing::userVisibleTexts(QUENDRA_SOURCE_DIR), allowedTexts);
    EXPECT_TRUE(result.hits.empty())
        << result.hits.size() << " Mac words in texts of the app:" << listed(result.hits);
    // An allowance that covers nothing any more would let a new text through unseen.
    EXPECT_TRUE(result.unusedAllowances.empty())
        << "allowances that match no text:" << listed(result.unusedAllowances);
}

TEST(UserVisibleTexts, TheScanFindsMacWordsInATreeThatHasThem) {
    // The first allowance hides a path in the fixture, which is why no such hit is expected below.
    // The second has to come back as unused.
    const std::array<AllowedText, 2> allowed{{
        {"core/speech/notices.cpp", "/mac/", "a path, in the fixture"},
        {"data/desktop.in", "Never matched", "an allowance with nothing to cover"},
    }};
    const Scan result = scan(testing::userVisibleTexts(QUENDRA_FIXTURES_DIR "/mac_words"), allowed);
    EXPECT_EQ(result.hits, (std::vector<std::string>{
                               "core/speech/notices.cpp:6: System Settings",
                               "core/speech/notices.cpp:7: Touch ID",
                               "core/speech/notices.cpp:9: \u2318",
                               "core/speech/notices.cpp:9: \u2303",
                               "core/speech/notices.cpp:14: Mac",
                               "app/browser/toast.js:3: Finder",
                               "data/desktop.in:4: Mac",
                           }));
    EXPECT_EQ(result.unusedAllowances,
              (std::vector<std::string>{"data/desktop.in: Never matched"}));
}

struct LiteralCase {
    const char* what;
    SourceLanguage language;
    std::string_view source;
    // Holds the line on which each text starts as well as its decoded value.
    std::vector<SourceText> expected;
};

TEST(UserVisibleTexts, LiteralsAreReadAsTheCompilerReadsThem) {
    const auto text = [](int line, std::string value) { return SourceText{"f", line, value}; };
    const std::vector<LiteralCase> cases{
        {"comments are no texts",
         SourceLanguage::cpp,
         "// \"Touch ID\"\n/* \"Mac\"\n */ f(\"shown\");",
         {text(3, "shown")}},
        {"an include names a file",
         SourceLanguage::cpp,
         "#include \"keychain.hpp\"\nx = \"a\";",
         {text(2, "a")}},
        {"adjacent literals are one text",
         SourceLanguage::cpp,
         "f(\"Touch \"\n  // why\n  \"ID\");",
         {text(1, "Touch ID")}},
        {"a raw string keeps its quotes",
         SourceLanguage::cpp,
         "R\"css(a \"b\" c)css\" \"d\"",
         {text(1, "a \"b\" cd")}},
        {"escapes are decoded",
         SourceLanguage::cpp,
         "\"a\\nMac \\u2318 \\\"q\\\"\"",
         {text(1, "a\nMac \u2318 \"q\"")}},
        {"character literals and digit separators are no texts",
         SourceLanguage::cpp,
         "c = '\"'; n = 1'000'000; u = u'\"'; s = \"x\";",
         {text(1, "x")}},
        {"a string after code starts a new text",
         SourceLanguage::cpp,
         "f(\"a\", \"b\");",
         {text(1, "a"), text(1, "b")}},
        {"scripts quote three ways",
         SourceLanguage::javascript,
         "a('one', \"two\");\nb(`three\n${x}`);",
         {text(1, "one"), text(1, "two"), text(2, "three\n${x}")}},
    };
    for (const LiteralCase& c : cases) {
        EXPECT_EQ(testing::stringLiterals(c.source, c.language, "f"), c.expected) << c.what;
    }
}

TEST(UserVisibleTexts, ALiteralThatDoesNotEndIsAnError) {
    // A plain string may not run over a line break, so the reader must not go on looking for a
    // closing quote.
    EXPECT_THROW(testing::stringLiterals("f(\"open\n);", SourceLanguage::cpp, "f"),
                 std::runtime_error);
    // This raw string ends only at )x" and the text offers )y" instead.
    EXPECT_THROW(testing::stringLiterals("R\"x(open)y\"", SourceLanguage::cpp, "f"),
                 std::runtime_error);
}

}  // namespace
}  // namespace quendra
