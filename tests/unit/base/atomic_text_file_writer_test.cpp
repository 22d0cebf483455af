/*
 * Runs AtomicTextFileWriter against a temporary directory, with the rule that a name already in
 * use is not taken over: the write fails with "File exists" and the first content stays. Success
 * is nullopt and failure a message. Besides content, the tests look at the folder's listing, to
 * catch stray files, and at the permissions of a new file.
 */
#include "core/base/atomic_text_file_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temporary_directory.hpp"

namespace quendra {
namespace {

using testing::TemporaryDirectory;

TEST(AtomicTextFileWriterTest, WritesTheWholeTextAndLeavesNothingElseBehind) {
    TemporaryDirectory folder;
    const std::string text = "WEBVTT\n\nCaf\u00e9 \u2014 \U0001F600\n" + std::string(1 << 20, 'x');
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "Meeting.vtt", text), std::nullopt);
    EXPECT_EQ(TemporaryDirectory::read(folder.path() / "Meeting.vtt"), text);
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"Meeting.vtt"});
}

TEST(AtomicTextFileWriterTest, EmptyTextGivesAnEmptyFileAndAnExistingFileIsKept) {
    TemporaryDirectory folder;
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "b.md", ""), std::nullopt);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.path() / "b.md"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "b.md"), 0u);

    ASSERT_EQ(AtomicTextFileWriter::write(folder.path() / "a.md", "first"), std::nullopt);
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "a.md", "second"), "File exists");
    EXPECT_EQ(TemporaryDirectory::read(folder.path() / "a.md"), "first");
    // Besides being refused, the second write must not leave a temporary file. The names are
    // expected in alphabetical order although b.md was written first.
    EXPECT_EQ(folder.fileNames(), (std::vector<std::string>{"a.md", "b.md"}));
}

TEST(AtomicTextFileWriterTest, NewFileGetsTheUsualModeForTheUsersUmask) {
    TemporaryDirectory folder;
    // The umask belongs to the whole process, so it is set to a known value for the write and put
    // back afterwards. With 022, a mode of 0666 becomes 0644, the permissions expected below.
    const mode_t previous = ::umask(022);
    ASSERT_EQ(AtomicTextFileWriter::write(folder.path() / "shared.vtt", "WEBVTT\n"), std::nullopt);
    ::umask(previous);
    using std::filesystem::perms;
    EXPECT_EQ(std::filesystem::status(folder.path() / "shared.vtt").permissions(),
              perms::owner_read | perms::owner_write | perms::group_read | perms::others_read);
}

TEST(AtomicTextFileWriterTest, FailureIsDescribedAndLeavesNoFile) {
    TemporaryDirectory folder;
    // The folder is missing: nothing can be created.
    EXPECT_EQ(AtomicTextFileWriter::write(folder.path() / "missing" / "a.md", "text"),
              "No such file or directory");
    // The final name is taken by a folder: the content is written but cannot take the name.
    std::filesystem::create_directory(folder.path() / "taken.md");
    const std::optional<std::string> failure =
        AtomicTextFileWriter::write(folder.path() / "taken.md", "text");
    ASSERT_TRUE(failure);
    // Any wording is accepted here, unlike for the missing folder above.
    EXPECT_FALSE(failure->empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "taken.md"));
    EXPECT_EQ(folder.fileNames(), std::vector<std::string>{"taken.md"});
}

}  // namespace
}  // namespace quendra
