// Downloads land in the Downloads folder under their own name, and a second file of the
// same name never replaces the first.

#include <fstream>

#include "tests/e2e/desktop_e2e_test.hpp"

namespace quendra::test {
namespace {

using DownloadTest = DesktopE2eTest;

// Binary mode keeps line endings such as \r\n as they are on disk. A file that cannot be opened
// reads as an empty string, not as an error.
std::string bytesOf(const std::filesystem::path& file) {
    std::ifstream stream(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

TEST_F(DownloadTest, SameNameTwiceKeepsBothFiles) {
    launchApp();
    const std::vector<std::string> first{"report.docx"};
    // Vectors compare by position, so the order counts: the numbered name comes first, as a space
    // sorts before a full stop.
    const std::vector<std::string> both{"report (2).docx", "report.docx"};

    clickElement(startPageTitle, "docx-link");
    // Waiting here keeps the second click from racing the first download for the plain name.
    ASSERT_TRUE(
        eventually("report.docx in Downloads", [&] { return home_.downloadedFiles() == first; }));
    clickElement(startPageTitle, "docx-link");
    ASSERT_TRUE(eventually("a second copy beside the first",
                           [&] { return home_.downloadedFiles() == both; }));

    const std::string served =
        bytesOf(std::filesystem::path(QUENDRA_DEMO_SITE_DIR) / "app/files/report.docx");
    // Without this, unreadable files would all read as empty and the comparisons below would pass.
    ASSERT_FALSE(served.empty());
    for (const auto& name : both) EXPECT_EQ(bytesOf(home_.downloads() / name), served) << name;
    // Still the start page: a download is not a navigation.
    EXPECT_TRUE(x_.windowTitled(startPageTitle).has_value());
}

TEST_F(DownloadTest, PageBuiltExportsKeepTheirNameAndNeverReplaceEachOther) {
    launchApp();
    clickElement(startPageTitle, "blob-export-button");
    ASSERT_TRUE(eventually("client-list.csv in Downloads", [&] {
        return home_.downloadedFiles() == std::vector<std::string>{"client-list.csv"};
    }));
    clickElement(startPageTitle, "blob-export-button");
    ASSERT_TRUE(eventually("a numbered second export", [&] {
        return home_.downloadedFiles() ==
               std::vector<std::string>{"client-list (2).csv", "client-list.csv"};
    }));
    // Read after the second export, so the exact match below also shows that the first file was
    // left alone.
    const std::string rows = bytesOf(home_.downloads() / "client-list.csv");
    EXPECT_EQ(rows, "Client,Adviser\r\nHarriet Okafor,Sam Lind\r\nTomas Brandt,Sam Lind\r\n");
    EXPECT_EQ(bytesOf(home_.downloads() / "client-list (2).csv"), rows);
}

}  // namespace
}  // namespace quendra::test
