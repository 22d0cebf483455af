/*
 * Checks how the engine choice and the user's locale are read from environment variables. The
 * environment belongs to the whole process, so the fixture keeps the value each variable had
 * before a test first changed it and writes it back when the test ends.
 */
#include "platform/speech/pocket_sphinx_transcriber.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace quendra {
namespace {

// Sets environment variables for one test and puts them back afterwards.
class PocketSphinxTranscriberEnvironmentTest : public ::testing::Test {
  protected:
    void set(const char* name, const char* value) {
        // Only the first change of a name saves its old value; a later one would save what the
        // test itself had set. nullopt records a variable that was not set, which differs from one
        // set to the empty string.
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    void TearDown() override {
        // These names are already in saved_, so set() inserts nothing into the map while it is
        // being walked.
        for (const auto& [name, value] : saved_)
            set(name.c_str(), value ? value->c_str() : nullptr);
    }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(PocketSphinxTranscriberEnvironmentTest, TheEnvironmentForcesAnEngineOnlyByItsExactName) {
    const std::vector<std::pair<const char*, SpeechEngineKind>> cases{
        {"task", SpeechEngineKind::task},       {"streaming", SpeechEngineKind::streaming},
        {nullptr, SpeechEngineKind::streaming}, {"", SpeechEngineKind::streaming},
        {"TASK", SpeechEngineKind::streaming},  {"bounded", SpeechEngineKind::streaming},
    };
    for (const auto& [value, expected] : cases) {
        set("QUENDRA_SPEECH_ENGINE", value);
        EXPECT_EQ(makePocketSphinxTranscriber()->engineKind(), expected)
            << (value ? value : "unset");
    }
}

TEST_F(PocketSphinxTranscriberEnvironmentTest, TheUsersLocaleComesFromTheFirstLocaleVariableSet) {
    set("LC_ALL", nullptr);
    set("LC_MESSAGES", nullptr);
    set("LANG", "en_NZ.UTF-8");
    EXPECT_EQ(currentLocaleIdentifier(), "en_NZ");
    set("LC_MESSAGES", "en_IE.UTF-8");
    EXPECT_EQ(currentLocaleIdentifier(), "en_IE");
    set("LC_ALL", "C.UTF-8");
    // LC_ALL outranks the other two even when it names no language: the result is empty, not the
    // en_IE still in LC_MESSAGES.
    EXPECT_EQ(currentLocaleIdentifier(), std::nullopt);
    set("LC_ALL", "");
    // An empty LC_ALL counts as unset, so LC_MESSAGES decides again.
    EXPECT_EQ(currentLocaleIdentifier(), "en_IE");
}

}  // namespace
}  // namespace quendra
