/*
 * Covers the steps from the user's locale to the model shown on screen: cleaning a POSIX locale
 * name, ordering the candidates, choosing the first one available and labelling it.
 */
#include "core/speech/speech_language.hpp"

#include <gtest/gtest.h>

#include <set>

namespace quendra {
namespace {

TEST(SpeechLanguageTest, CandidatesPutTheUsersLocaleAfterAustralianEnglish) {
    EXPECT_EQ(speech_language::candidates("de_CH"),
              (std::vector<std::string>{"en-AU", "de_CH", "en-US", "en-GB"}));
    EXPECT_EQ(speech_language::candidates(std::nullopt),
              (std::vector<std::string>{"en-AU", "en-US", "en-GB"}));
}

TEST(SpeechLanguageTest, LocaleIdentifierDropsEncodingAndModifier) {
    // The name ends at the first dot or @. What is left is no locale if it is empty, C or POSIX,
    // so "C.UTF-8" first becomes "C" and then nothing.
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"en_AU.UTF-8", "en_AU"},       {"en_NZ", "en_NZ"},  {"de_DE@euro", "de_DE"},
        {"sr_RS.UTF-8@latin", "sr_RS"}, {"C", std::nullopt}, {"C.UTF-8", std::nullopt},
        {"POSIX", std::nullopt},        {"", std::nullopt},  {".UTF-8", std::nullopt},
    };
    for (const auto& [posix, expected] : cases)
        EXPECT_EQ(speech_language::localeIdentifier(posix), expected) << posix;
}

TEST(SpeechLanguageTest, ChoosesTheFirstCandidateTheDeviceCanRecognise) {
    const auto candidates = speech_language::candidates("en_GB");
    const auto available = [](std::set<std::string> models) {
        // The set is captured by value because the parameter is gone once available returns.
        return [models](const std::string& id) { return models.contains(id); };
    };
    EXPECT_EQ(speech_language::choose(candidates, available({"en-US"})), "en-US");
    // The user's en_GB stands right after en-AU, so it wins over en-US. It is returned as spelled,
    // not as en-GB.
    EXPECT_EQ(speech_language::choose(candidates, available({"en-GB", "en_GB", "en-US"})), "en_GB");
    EXPECT_EQ(speech_language::choose(candidates, available({"en-AU", "en-US"})), "en-AU");
    EXPECT_EQ(speech_language::choose(candidates, available({"fr-FR"})), std::nullopt);
}

TEST(SpeechLanguageTest, LabelNamesTheModelWithHyphens) {
    EXPECT_EQ(speech_language::label("en-US"), "On-device (en-US)");
    EXPECT_EQ(speech_language::label("en_GB"), "On-device (en-GB)");
    EXPECT_EQ(speech_language::label("zh_Hant_TW"), "On-device (zh-Hant-TW)");
}

}  // namespace
}  // namespace quendra
