#include "platform/speech/pocket_sphinx_model.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quendra {
namespace {

TEST(PocketSphinxModelTest, FindsTheInstalledUsEnglishModelUnderEitherSpelling) {
    const std::filesystem::path root = PocketSphinxModel::defaultRoot();
    for (const char* identifier : {"en-US", "en_US", "EN-us"}) {
        const auto model = PocketSphinxModel::find(root, identifier);
        ASSERT_TRUE(model) << identifier;
        EXPECT_EQ(model->identifier, identifier);
        EXPECT_EQ(model->acousticModel, root / "en-us" / "en-us");
        EXPECT_EQ(model->languageModel, root / "en-us" / "en-us.lm.bin");
        EXPECT_EQ(model->dictionary, root / "en-us" / "cmudict-en-us.dict");
    }
    EXPECT_FALSE(PocketSphinxModel::find(root, "en-AU"));
}

TEST(PocketSphinxModelTest, AnIdentifierThatIsNotALanguageTagNeverBecomesAPath) {
    // A complete model for "../elsewhere" beside the root: the locale comes from the
    // environment, and a name like that must not reach outside the models folder.
    char pattern[] = "/tmp/quendra-models-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::filesystem::path base = pattern;
    const std::filesystem::path root = base / "models", outside = base / "elsewhere";
    std::filesystem::create_directories(root);
    std::filesystem::create_directories(outside / "cmudict-..");
    for (const auto& file : {outside / "mdef", outside / "means", outside / "variances",
                             outside / "transition_matrices", outside / "feat.params",
                             base / "elsewhere.lm.bin", outside / "cmudict-.." / "elsewhere.dict"})
        std::ofstream(file) << "x";
    // Where the layout would look for "../elsewhere" if the name were taken as it stands.
    const std::filesystem::path folder = root / "../elsewhere";
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "../elsewhere" / "mdef"));
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "../elsewhere.lm.bin"));
    ASSERT_TRUE(std::filesystem::is_regular_file(folder / "cmudict-../elsewhere.dict"));

    for (const char* identifier : {"../elsewhere", "..", "/elsewhere", "-en-us", "", "en us",
                                   "en.us", "en-us\n", "en-usxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"})
        EXPECT_FALSE(PocketSphinxModel::find(root, identifier)) << identifier;
    std::filesystem::remove_all(base);
}

}  // namespace
}  // namespace quendra
