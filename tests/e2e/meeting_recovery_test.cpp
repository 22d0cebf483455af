// A meeting journalled by a run of the app that never ended it (killed, crashed, power
// lost) is back at the next launch: the meeting commands export it as the finished meeting.

#include <fstream>

#include "tests/e2e/desktop_e2e_test.hpp"

namespace quendra::test {
namespace {

using MeetingRecoveryTest = DesktopE2eTest;

// What the journal holds when the app was killed mid-meeting; its last line was cut short.
constexpr const char* journalOfAKilledRun =
    R"({"at":"2025-03-04T09:00:00.000000000Z","meeting":{"id":"1b4e28ba-2fa1-41d2-883f-0016d3cca427","startedAt":"2025-03-04T09:00:00.000000000Z"}})"
    "\n"
    R"({"at":"2025-03-04T09:00:00.000000000Z","title":"Okafor annual review"})"
    "\n"
    R"({"adviserNotes":"ISA allowance used up","at":"2025-03-04T09:00:20.000000000Z"})"
    "\n"
    R"({"at":"2025-03-04T09:00:31.000000000Z","cue":{"endTime":30.5,"id":"2c4e28ba-2fa1-41d2-883f-0016d3cca427","speaker":"Client","startTime":28.0,"text":"We would like to retire at sixty."}})"
    "\n"
    R"({"at":"2025-03-04T09:00:32.000000000Z"})"
    "\n"
    R"({"at":"2025-03-04T09:00:33.0)";

TEST_F(MeetingRecoveryTest, UnfinishedMeetingIsBackAfterTheNextLaunch) {
    const auto journal = home_.path() / ".local/state" / QUENDRA_APP_ID / "meeting-journal.jsonl";
    std::filesystem::create_directories(journal.parent_path());
    std::ofstream(journal, std::ios::binary) << journalOfAKilledRun;

    launchApp();
    activateAction("exportMeetingMd");
    const std::vector<std::string> exported{"Okafor annual review.md"};
    ASSERT_TRUE(eventually("the recovered meeting exported",
                           [&] { return home_.downloadedFiles() == exported; }));
    std::ifstream file(home_.downloads() / exported[0]);
    const std::string note{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_NE(note.find("ISA allowance used up"), std::string::npos) << note;
    EXPECT_NE(note.find("Client:** We would like to retire at sixty."), std::string::npos) << note;
    // It ends at the last moment journalled whole: 32 seconds after the start.
    EXPECT_NE(note.find("00:32"), std::string::npos) << note;
    // Still there for the next crash until the meeting is sent or a new one begins.
    EXPECT_TRUE(std::filesystem::exists(journal));

    // The notepad says so, although the notice came before its window did.
    signIn();
    activateAction("toggleMeetingDrawer");
    EXPECT_TRUE(eventually("the recovery notice in the notepad", [&] {
        return findElement(dashboardTitle, "native-containing:Recovered an unfinished meeting")
            .has_value();
    }));
}

}  // namespace
}  // namespace quendra::test
