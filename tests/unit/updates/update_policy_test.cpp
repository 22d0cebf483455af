#include "core/updates/update_policy.hpp"

#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Components = std::vector<std::int64_t>;

TEST(UpdatePolicyTest, NumericComponentsOfVersionTexts) {
    const std::pair<std::string, Components> cases[] = {
        {"2.4.1", {2, 4, 1}},
        {" \t1.2\n", {1, 2}},
        {"", {0}},
        {" \n\t", {0}},
        {"...", {}},
        {"2..1", {2, 1}},
        {".2.1.", {2, 1}},
        {"3b", {3}},
        {"beta", {0}},
        {"-1", {0}},
        {"1.2-beta", {1, 2}},
        {"1 .2", {1, 2}},
        {"007.08", {7, 8}},
        {"9223372036854775807", {std::numeric_limits<std::int64_t>::max()}},
        {"9223372036854775808.1", {0, 1}},
        {std::string(5000, '0') + "12", {12}},
        // Blanks of other scripts are trimmed too: no-break, ideographic, line separator.
        {"\u00A01.2\u3000\u2028", {1, 2}},
        // Numerals that are not ASCII digits spoil their piece, also after ASCII digits.
        {"\u0663.2", {0, 2}},
        {"1\u0663", {0}},
        {"\uFF11.2", {0, 2}},
        {"3\u00BD.1", {0, 1}},
        // A digit carrying a combining mark is one character, not a digit.
        {"1\u0301.2", {0, 2}},
        // A dot carrying a combining mark does not separate pieces.
        {"1.\u03012", {1}},
        // Invalid UTF-8 reads as a replacement character, which is no number.
        {"1.\xff" "2", {1, 0}},
        {std::string("1\0" "2.3", 5), {1, 3}},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(UpdatePolicy::numericComponents(text), expected) << '"' << text << '"';
    }
}

TEST(UpdatePolicyTest, CompareVersions) {
    const std::tuple<std::string, std::string, std::strong_ordering> cases[] = {
        {"1.2", "1.2.0", std::strong_ordering::equal},
        {"  1.2 \n", "1.2.0", std::strong_ordering::equal},
        {"1.10", "1.9", std::strong_ordering::greater},
        {"1.9", "1.10", std::strong_ordering::less},
        {"", "0", std::strong_ordering::equal},
        {"", "0.0.1", std::strong_ordering::less},
        {"...", "0.0", std::strong_ordering::equal},
        {"1.2-beta", "1.2", std::strong_ordering::equal},
        {"2..1", "2.1", std::strong_ordering::equal},
        {"1.0.0.1", "1", std::strong_ordering::greater},
        {"2.0", "10.0", std::strong_ordering::less},
        {"99999999999999999999", "1", std::strong_ordering::less},
    };
    for (const auto& [a, b, expected] : cases) {
        EXPECT_EQ(UpdatePolicy::compareVersions(a, b), expected) << a << " vs " << b;
        // The same pair the other way round gives the opposite answer.
        EXPECT_EQ(UpdatePolicy::compareVersions(b, a), 0 <=> expected) << b << " vs " << a;
    }
}

TEST(UpdatePolicyTest, BuildsDecideOnlyBetweenTheSameVersion) {
    EXPECT_EQ(UpdatePolicy::compare("1.4.0", "39", "1.4", "40"), std::strong_ordering::less);
    EXPECT_EQ(UpdatePolicy::compare("1.4", "40", "1.4.0", "40"), std::strong_ordering::equal);
    EXPECT_EQ(UpdatePolicy::compare("1.5", "1", "1.4", "99"), std::strong_ordering::greater);
    EXPECT_EQ(UpdatePolicy::compare("1.4", "100", "1.5", "2"), std::strong_ordering::less);
    EXPECT_EQ(UpdatePolicy::compare("1.4", "9", "1.4", "10"), std::strong_ordering::less);
}

DesktopUpdateManifest manifest(std::string minimumVersion, std::string minimumBuild, std::string latestVersion,
                               std::string latestBuild, bool mandatory) {
    return {.latestVersion = std::move(latestVersion),
            .latestBuild = std::move(latestBuild),
            .minimumVersion = std::move(minimumVersion),
            .minimumBuild = std::move(minimumBuild),
            .mandatory = mandatory,
            .downloadUrl = "https://downloads.example.com/quendra.tar.gz"};
}

TEST(UpdatePolicyTest, Evaluate) {
    using Kind = UpdateDecision::Kind;
    struct Case {
        std::string version, build;
        DesktopUpdateManifest manifest;
        Kind expected;
    };
    const Case cases[] = {
        // The latest release itself is up to date even when the latest is compulsory.
        {"1.4.0", "40", manifest("1.4", "40", "1.4.0", "40", true), Kind::upToDate},
        // Below the minimum only by build.
        {"1.4.0", "39", manifest("1.4.0", "40", "1.4.0", "40", false), Kind::mandatoryUpdate},
        {"1.3.9", "39", manifest("1.2.0", "20", "1.4.0", "40", false), Kind::optionalUpdate},
        {"1.3.9", "39", manifest("1.2.0", "20", "1.4.0", "40", true), Kind::mandatoryUpdate},
        // Below the minimum the flag does not matter.
        {"1.1", "9", manifest("1.2.0", "20", "1.4.0", "40", false), Kind::mandatoryUpdate},
        // A newer build of the latest version, as a test build is.
        {"2.0.0", "1", manifest("1.0", "1", "1.9.9", "99", true), Kind::upToDate},
        {"1.4.0", "41", manifest("1.0", "1", "1.4.0", "40", true), Kind::upToDate},
        {"1.4.0", "39", manifest("1.0", "1", "1.4.0", "40", false), Kind::optionalUpdate},
        // The defaults of a build with no version configured.
        {"1.0.0", "1", manifest("1.0.0", "1", "1.0.1", "2", false), Kind::optionalUpdate},
    };
    for (const Case& test : cases) {
        const UpdateDecision decision = UpdatePolicy::evaluate(test.version, test.build, test.manifest);
        EXPECT_EQ(decision.kind(), test.expected) << test.version << " (" << test.build << ")";
        if (test.expected == Kind::upToDate) {
            EXPECT_FALSE(decision.manifest());
        } else {
            EXPECT_EQ(decision.manifest(), test.manifest);
        }
    }
}

TEST(UpdatePolicyTest, DecisionsAreEqualByKindAndManifest) {
    const auto older = manifest("1.0", "1", "1.4", "40", false);
    auto newer = older;
    newer.latestBuild = "41";
    EXPECT_EQ(UpdateDecision::optionalUpdate(older), UpdateDecision::optionalUpdate(older));
    EXPECT_NE(UpdateDecision::optionalUpdate(older), UpdateDecision::optionalUpdate(newer));
    EXPECT_NE(UpdateDecision::optionalUpdate(older), UpdateDecision::mandatoryUpdate(older));
    EXPECT_EQ(UpdateDecision::upToDate(), UpdateDecision::upToDate());
}

}  // namespace
}  // namespace quendra
