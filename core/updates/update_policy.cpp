/*
 * Decides whether the running release must, may or need not update, by comparing dotted version
 * texts as lists of numbers. A text is trimmed, walked character by character and cut into pieces
 * at the dots, and each non-empty piece yields one number. The lists are compared from the left,
 * with builds breaking ties between equal versions. Malformed text never fails; it degrades to
 * zeros or to fewer numbers.
 */
#include "core/updates/update_policy.hpp"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace quendra {
namespace {

// White space and newlines of every script, trimmed at both ends.
icu::UnicodeString trimmedText(std::string_view text) {
    const icu::UnicodeString all =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    int32_t start = 0;
    int32_t end = all.length();
    while (start < end && u_isUWhiteSpace(all.char32At(start))) start = all.moveIndex32(start, 1);
    while (end > start) {
        // Steps back by a whole code point, so a surrogate pair at the end is tested as one
        // character.
        const int32_t last = all.moveIndex32(end, -1);
        if (!u_isUWhiteSpace(all.char32At(last))) break;
        end = last;
    }
    return icu::UnicodeString(all, start, end - start);
}

// Visits the user-perceived characters of the text: a digit with a combining mark is one
// character, and so is a dot with one, which then does not separate pieces.
template <typename Visit>
void forEachCharacter(const icu::UnicodeString& text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    // Without break data, code points are the nearest thing to characters.
    if (U_FAILURE(status)) characters.reset();
    if (characters) characters->setText(text);
    // Both ways of finding the end move past the start, so the loop advances. The substring passed
    // on is a read-only alias of the text, good only during the visit.
    for (int32_t start = 0; start < text.length();) {
        const int32_t end = characters ? characters->following(start) : text.moveIndex32(start, 1);
        visit(text.tempSubStringBetween(start, end));
        start = end;
    }
}

// One piece between dots. Only its leading run of number characters counts, and only
// when every one of them is an ASCII digit.
class Piece {
public:
    // Tells an empty piece from one without digits: "1..2" gives 1 and 2, while "1.x.2" gives 1, 0
    // and 2.
    bool started() const { return started_; }

    void add(const icu::UnicodeString& character) {
        started_ = true;
        if (!inRun_) return;
        // Looks at the first code point only. A digit with a combining mark therefore stays in the
        // run as a number character, but fails the one-unit ASCII test below and turns the whole
        // piece into 0.
        if (u_getIntPropertyValue(character.char32At(0), UCHAR_NUMERIC_TYPE) == U_NT_NONE) {
            inRun_ = false;
        } else if (character.length() == 1 && character[0] >= u'0' && character[0] <= u'9') {
            digits_ += static_cast<char>(character[0]);
        } else {
            onlyAsciiDigits_ = false;
        }
    }

    std::int64_t value() const {
        if (!onlyAsciiDigits_) return 0;
        std::int64_t number = 0;
        // An empty digit run and a number beyond 64 bits both come back as an error, and so count
        // as 0. Leading zeros are harmless: "007" is 7.
        const auto [end, error] = std::from_chars(digits_.data(), digits_.data() + digits_.size(), number);
        return error == std::errc{} ? number : 0;
    }

private:
    bool started_ = false;
    bool inRun_ = true;
    bool onlyAsciiDigits_ = true;
    std::string digits_;
};

}  // namespace

std::vector<std::int64_t> UpdatePolicy::numericComponents(std::string_view version) {
    const icu::UnicodeString text = trimmedText(version);
    // Blank text gives one zero and text of only dots gives an empty list; the comparison treats
    // the two as equal, since it pads with zeros.
    if (text.isEmpty()) return {0};
    std::vector<std::int64_t> components;
    Piece piece;
    forEachCharacter(text, [&](const icu::UnicodeString& character) {
        if (character.length() != 1 || character[0] != u'.') {
            piece.add(character);
            return;
        }
        // Empty pieces are dropped: 2..1 and .2.1. read as 2.1.
        if (piece.started()) components.push_back(piece.value());
        piece = Piece();
    });
    // The last piece has no dot after it, so it is added here.
    if (piece.started()) components.push_back(piece.value());
    return components;
}

std::strong_ordering UpdatePolicy::compareVersions(std::string_view a, std::string_view b) {
    const auto left = numericComponents(a);
    const auto right = numericComponents(b);
    const auto componentAt = [](const std::vector<std::int64_t>& components, std::size_t index) {
        return index < components.size() ? components[index] : 0;
    };
    // Numbers are compared, not text: 1.10 is newer than 1.9 because 10 exceeds 9. The first
    // difference decides, and 1.2 against 1.2.0 runs to the end and is equal.
    for (std::size_t index = 0; index < std::max(left.size(), right.size()); ++index) {
        const auto order = componentAt(left, index) <=> componentAt(right, index);
        if (order != 0) return order;
    }
    return std::strong_ordering::equal;
}

std::strong_ordering UpdatePolicy::compare(std::string_view version, std::string_view build,
                                           std::string_view toVersion, std::string_view toBuild) {
    const auto order = compareVersions(version, toVersion);
    return order != 0 ? order : compareVersions(build, toBuild);
}

UpdateDecision UpdatePolicy::evaluate(std::string_view currentVersion, std::string_view currentBuild,
                                      const DesktopUpdateManifest& manifest) {
    // The minimum is tested first, so it wins over an unset flag. Running 2.3 build 40 against a
    // minimum of 2.3 build 41 is mandatory, because the versions tie and the builds decide.
    if (compare(currentVersion, currentBuild, manifest.minimumVersion, manifest.minimumBuild) < 0) {
        return UpdateDecision::mandatoryUpdate(manifest);
    }
    if (compare(currentVersion, currentBuild, manifest.latestVersion, manifest.latestBuild) < 0) {
        return manifest.mandatory ? UpdateDecision::mandatoryUpdate(manifest) : UpdateDecision::optionalUpdate(manifest);
    }
    return UpdateDecision::upToDate();
}

}  // namespace quendra
