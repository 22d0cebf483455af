/*
 * Writes files into a temporary directory and checks both the result and what else is left in the
 * folder. AtomicTextFileWriter::write returns nullopt on success and a description on failure; in
 * this suite an existing file is overwritten, while a folder of the same name makes the write
 * fail.
 */
#include "core/atomic_text_file_writer.hpp"

#include <gtest/gtest.h>

#include "tests/support/temporary_directory.hpp"

namespace quendra {
namespace {

using testing::TemporaryDirectory;

TEST(AtomicTextFileWriterTest, WritesTheWholeTextAndLeavesNothingElseBehind) {
    TemporaryDirectory folder;
    // Mixes two-, three- and four-byte UTF-8 characters with 1,048,576 more bytes, so a short or
    // altered write would show.
    const std::string text = "WEBVTT\n\nCaf\u00e9 \u2014 \U0001F600\n" + std::string(1 << 20, 'x');
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "Meeting.vtt", text), std::nullopt);
    EXPECT_EQ(TemporaryDirectory::read(folder.path() / "Meeting.vtt"), text);
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"Meeting.vtt"});
}

TEST(AtomicTextFileWriterTest, EmptyTextGivesAnEmptyFileAndAnExistingFileIsReplaced) {
    TemporaryDirectory folder;
    // The first text is longer than the second, so leftovers of it would show after "new".
    ASSERT_EQ(AtomicTextFileWriter::write(folder.path() / "a.md", "old and longer"), std::nullopt);
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "a.md", "new"), std::nullopt);
    EXPECT_EQ(TemporaryDirectory::read(folder.path() / "a.md"), "new");
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "b.md", ""), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "b.md"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "b.md"), 0u);
}

TEST(AtomicTextFileWriterTest, FailureIsDescribedAndLeavesNoFile) {
    TemporaryDirectory folder;
    // The folder is missing: nothing can be created.
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "missing" / "a.md", "text"),
              "No such file or directory");
    // The final name is taken by a folder: the text is written but cannot take the name.
    std::filesystem::create_directory(folder.path() / "taken.md");
    const std::optional<std::string> failure =
        AtomicTextFileWriter::write(folder.path() / "taken.md", "text");
    ASSERT_TRUE(failure);
    EXPECT_FALSE(failure->empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken.md"));
    // Only the folder itself may be listed: a temporary file left by the failed write would appear
    // here.
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"taken.md"});
}

}  // namespace
}  // namespace quendra
