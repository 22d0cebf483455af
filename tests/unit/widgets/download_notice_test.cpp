/*
 * Checks the notices that the DownloadNotice factories build, comparing text, tone, attached file
 * and the seconds until they hide.
 */
#include "core/widgets/download_notice.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

TEST(DownloadNoticeTest, SavedFileOffersItsButtonsForSevenSeconds) {
    // The text names only the last part of the path, while file keeps the whole path for the
    // buttons to work on.
    const auto notice = DownloadNotice::saved("/home/adviser/Downloads/Report (2).docx");
    EXPECT_EQ(notice.text, "Saved Report (2).docx");
    EXPECT_EQ(notice.tone, IconTone::success);
    EXPECT_EQ(notice.file, std::filesystem::path("/home/adviser/Downloads/Report (2).docx"));
    EXPECT_EQ(notice.autoHideAfter, 7);
}

TEST(DownloadNoticeTest, FailuresAndConfirmationsHaveNoFileAndHideAfterFiveSeconds) {
    // couldNotSave only words the message, from the file name and the reason; failed turns that
    // message into a notice with the error tone.
    const auto failure = DownloadNotice::failed(DownloadNotice::couldNotSave(
        "/home/adviser/Downloads/clients.csv", "No space left on device"));
    EXPECT_EQ(failure.text, "Could not save clients.csv: No space left on device");
    EXPECT_EQ(failure.tone, IconTone::error);
    EXPECT_FALSE(failure.file);
    EXPECT_EQ(failure.autoHideAfter, 5);

    const auto copied = DownloadNotice::info("Link copied to clipboard");
    EXPECT_EQ(copied.tone, IconTone::info);
    EXPECT_FALSE(copied.file);
    EXPECT_EQ(copied.autoHideAfter, 5);
}

}  // namespace
}  // namespace quendra
