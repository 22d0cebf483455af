/*
 * Feeds update manifests, from valid to badly damaged, through decode, encode and
 * UpdatePolicy::evaluate. Most tests change one shared valid document with the helpers with and
 * without, then dump it to text for decode, which returns nothing for a document it refuses.
 * Whatever does decode must come back equal after encoding and must be evaluated without an
 * exception.
 */
#include "core/updates/desktop_update_manifest.hpp"

#include <random>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/updates/update_policy.hpp"

namespace quendra {
namespace {

using nlohmann::json;

// Tests derive their cases from this document, so it must stay valid and hold every key decode
// knows. nlohmann::json makes an object of a list whose elements are all pairs that start with a
// string.
const json fullManifest = {
    {"latestVersion", "2.4.1"},
    {"latestBuild", "241"},
    {"minimumVersion", "2.0.0"},
    {"minimumBuild", "200"},
    {"mandatory", false},
    {"downloadUrl", "https://downloads.example.com/mac/Quendra-2.4.1.dmg"},
    {"releaseNotes", "Faster transcripts."},
    {"publishedAt", "2026-03-01T09:00:00Z"},
};

// Takes the object by value, so the shared document stays unchanged.
json without(json object, const std::string& key) {
    object.erase(key);
    return object;
}

// Adds the key or replaces its value, so one helper serves unknown keys, nulls and wrong types.
json with(json object, const std::string& key, json value) {
    object[key] = std::move(value);
    return object;
}

TEST(DesktopUpdateManifestTest, DecodesEveryField) {
    // The added channel key is unknown to the manifest and must be ignored, even though its value
    // is an object.
    const auto manifest = DesktopUpdateManifest::decode(with(fullManifest, "channel", {{"beta", true}}).dump());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(*manifest, (DesktopUpdateManifest{.latestVersion = "2.4.1",
                                                .latestBuild = "241",
                                                .minimumVersion = "2.0.0",
                                                .minimumBuild = "200",
                                                .mandatory = false,
                                                .downloadUrl = "https://downloads.example.com/mac/Quendra-2.4.1.dmg",
                                                .releaseNotes = "Faster transcripts.",
                                                .publishedAt = "2026-03-01T09:00:00Z"}));
}

TEST(DesktopUpdateManifestTest, NotesAndDateMayBeMissingOrNull) {
    for (const json& document : {without(without(fullManifest, "releaseNotes"), "publishedAt"),
                                 with(with(fullManifest, "releaseNotes", nullptr), "publishedAt", nullptr)}) {
        const auto manifest = DesktopUpdateManifest::decode(document.dump());
        ASSERT_TRUE(manifest) << document;
        EXPECT_FALSE(manifest->releaseNotes);
        EXPECT_FALSE(manifest->publishedAt);
        EXPECT_EQ(manifest->latestVersion, "2.4.1");
    }
}

TEST(DesktopUpdateManifestTest, EveryRequiredKeyMustBePresent) {
    for (const char* key :
         {"latestVersion", "latestBuild", "minimumVersion", "minimumBuild", "mandatory", "downloadUrl"}) {
        EXPECT_FALSE(DesktopUpdateManifest::decode(without(fullManifest, key).dump())) << key;
        // For a required key null counts as missing, while the two optional fields above accept
        // it.
        EXPECT_FALSE(DesktopUpdateManifest::decode(with(fullManifest, key, nullptr).dump())) << key;
    }
}

TEST(DesktopUpdateManifestTest, AnyKnownKeyOfTheWrongTypeSpoilsTheManifest) {
    // Nothing is converted: build 241 must be a string, and 1 is not a boolean. The optional keys
    // are just as strict, so releaseNotes of 5 refuses the whole manifest and is not treated as
    // absent.
    const std::pair<const char*, json> cases[] = {
        {"mandatory", "true"},     {"mandatory", 1},         {"latestVersion", 2.4},
        {"latestBuild", 241},      {"minimumVersion", json::array({2, 0})},
        {"minimumBuild", true},    {"downloadUrl", json::object()},
        {"releaseNotes", 5},       {"publishedAt", false},   {"releaseNotes", json::array({"a"})},
        {"latestBuild", 1e300},    {"minimumBuild", 18446744073709551615u},
    };
    for (const auto& [key, value] : cases) {
        EXPECT_FALSE(DesktopUpdateManifest::decode(with(fullManifest, key, value).dump())) << key << ": " << value;
    }
}

TEST(DesktopUpdateManifestTest, MalformedTextIsNoManifest) {
    const std::string valid = fullManifest.dump();
    // Covers roots that are not objects, cut or trailing text, syntax JSON does not allow, broken
    // Unicode and very deep nesting. The last case states its length because a string built from
    // the bare literal would stop at the first zero byte and repeat the empty case.
    const std::string cases[] = {
        "",
        "null",
        "[]",
        "\"2.4.1\"",
        "{",
        valid.substr(0, valid.size() - 1),
        valid + " trailing",
        valid + valid,
        "{\"latestVersion\": \"2.4.1\",}",
        "// comment\n" + valid,
        "{\"latestVersion\": \"\xff\xfe\"}",
        R"({"latestVersion": "\ud800", "latestBuild": "1"})",
        std::string(200000, '['),
        std::string(200000, '{'),
        std::string("\0\0\0", 3),
    };
    for (const std::string& text : cases) {
        // Cut to 60 characters, as two inputs are 200000 characters long.
        EXPECT_FALSE(DesktopUpdateManifest::decode(text)) << text.substr(0, 60);
    }
}

TEST(DesktopUpdateManifestTest, HostileButWellFormedValuesDecodeAndEvaluate) {
    const std::string huge(1 << 16, '9');
    // Decoding checks that these values are strings, not that they make sense as a version or an
    // address. The first case drops the opening brace of the dumped manifest with substr(1), so
    // its members follow "deep" in one object. The version with a zero byte states its length, 4,
    // to keep what follows that byte.
    const std::string cases[] = {
        // Nested too deep for anything recursive; only the parser ever walks it.
        R"({"deep": )" + std::string(100000, '[') + std::string(100000, ']') + "," + fullManifest.dump().substr(1),
        with(fullManifest, "latestVersion", huge).dump(),
        with(fullManifest, "minimumVersion", std::string(1 << 16, '.')).dump(),
        with(fullManifest, "latestVersion", std::string("2\0.5", 4)).dump(),
        with(fullManifest, "latestBuild", "\u202E142\u0301\uFEFF").dump(),
        with(fullManifest, "releaseNotes", std::string(1 << 16, 'x')).dump(),
        with(fullManifest, "downloadUrl", "javascript:alert(1)").dump(),
    };
    for (const std::string& text : cases) {
        const auto manifest = DesktopUpdateManifest::decode(text);
        ASSERT_TRUE(manifest) << text.substr(0, 60);
        EXPECT_EQ(DesktopUpdateManifest::decode(manifest->encode()), manifest);
        EXPECT_NO_THROW(UpdatePolicy::evaluate("2.4.1", "241", *manifest));
    }
    // A version too large for 64 bits counts as 0: the release is not "newer than anything".
    const auto tooLarge = DesktopUpdateManifest::decode(with(fullManifest, "latestVersion", huge).dump());
    // The minimum version is still 2.0.0, which 2.4.1 meets, so nothing else calls for an update.
    EXPECT_EQ(UpdatePolicy::evaluate("2.4.1", "241", *tooLarge), UpdateDecision::upToDate());
}

TEST(DesktopUpdateManifestTest, EncodesTheSameKeysAndLeavesOutAbsentFields) {
    auto manifest = *DesktopUpdateManifest::decode(fullManifest.dump());
    // Compares parsed documents, so key order and spacing in the encoded text do not matter.
    EXPECT_EQ(json::parse(manifest.encode()), fullManifest);

    manifest.releaseNotes.reset();
    manifest.publishedAt.reset();
    const json encoded = json::parse(manifest.encode());
    EXPECT_FALSE(encoded.contains("releaseNotes"));
    EXPECT_FALSE(encoded.contains("publishedAt"));
    EXPECT_EQ(DesktopUpdateManifest::decode(manifest.encode()), manifest);

    // JSON text must be valid Unicode, so this lone byte cannot be written as it is. The check
    // therefore asks that the encoded text decodes, not that it gives an equal manifest.
    manifest.downloadUrl = "https://example.com/\xff";
    EXPECT_TRUE(DesktopUpdateManifest::decode(manifest.encode()));
}

// Damaged copies of a valid manifest: whatever decodes must survive encoding and
// evaluation, and nothing may throw or crash.
TEST(DesktopUpdateManifestTest, MutatedManifestsNeverCrash) {
    const std::string valid = fullManifest.dump();
    // The fixed seed repeats the same generator sequence on each run, so a failure can be
    // reproduced. The standard leaves the distribution's algorithm to the library, so the damaged
    // texts may differ between platforms.
    std::mt19937 random(20260301);
    std::uniform_int_distribution<int> byte(0, 255);
    int decoded = 0;
    for (int round = 0; round < 5000; ++round) {
        std::string text = valid;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            // The text must not be empty here, or the remainder would divide by zero; the check at
            // the end of the loop keeps it so.
            const std::size_t at = random() % text.size();
            switch (random() % 3) {
                case 0: text[at] = static_cast<char>(byte(random)); break;
                // Removes 1 to 8 characters. Near the end erase takes just what is left, and at is
                // always inside the text.
                case 1: text.erase(at, 1 + random() % 8); break;
                // The literal holds 15 characters, mostly JSON punctuation, and the 15 in the
                // remainder must match it. A larger number could insert the terminating zero or
                // read past it.
                default: text.insert(at, 1, "{}[]\",:0.9-\\ tn"[random() % 15]); break;
            }
            if (text.empty()) text = "{";
        }
        // Declared outside the macro, which runs its statement in a scope of its own, so that the
        // result can be used afterwards.
        std::optional<DesktopUpdateManifest> manifest;
        ASSERT_NO_THROW(manifest = DesktopUpdateManifest::decode(text)) << text;
        // Refusing a damaged text is a valid outcome; the remaining checks concern those that
        // still decode.
        if (!manifest) continue;
        ++decoded;
        EXPECT_EQ(DesktopUpdateManifest::decode(manifest->encode()), manifest) << text;
        EXPECT_NO_THROW(UpdatePolicy::evaluate("2.4.1", "241", *manifest)) << text;
    }
    // The damage must leave some manifests whole, or the checks above never ran.
    EXPECT_GT(decoded, 0);
}

}  // namespace
}  // namespace quendra
