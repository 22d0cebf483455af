// A recording across a screen lock and unlock, announced by a stand-in screen saver on the
// app's session bus, while the sound server restarts: after the wake the app records from
// the new server without being asked.

#include <filesystem>
#include <memory>

#include "tests/e2e/desktop_e2e_test.hpp"
#include "tests/support/bus_signal_peer.hpp"
#include "tests/support/pulse_audio_server.hpp"

namespace quendra::test {
namespace {

using MeetingWakeTest = DesktopE2eTest;

constexpr const char* screenSaver = "org.freedesktop.ScreenSaver";

// The app reaches the sound server through this link, which the test points at the
// server of the moment, as a desktop's restarted server takes its old socket.
void pointAt(const std::filesystem::path& link, const PulseAudioServer& server) {
    std::filesystem::remove(link);
    std::filesystem::create_symlink(server.address().substr(std::string("unix:").size()), link);
}

TEST_F(MeetingWakeTest, AfterTheWakeTheRecordingGoesOnFromTheRestartedSoundServer) {
    const auto socket = home_.path() / "pulse-socket";
    auto sound = std::make_unique<PulseAudioServer>();
    pointAt(socket, *sound);
    launchApp({{"PULSE_SERVER", "unix:" + socket.string()}});
    signIn();
    BusSignalPeer saver(busAddress());
    ASSERT_TRUE(saver.own(screenSaver));

    activateAction("toggleMeetingRecording");
    ASSERT_TRUE(eventually("the app recording the call and the microphone",
                           [&] { return sound->clientRecordings() == 2; }));

    saver.emit("/org/freedesktop/ScreenSaver", screenSaver, "ActiveChanged", true);
    sound.reset();
    sound = std::make_unique<PulseAudioServer>();
    pointAt(socket, *sound);
    EXPECT_EQ(sound->clientRecordings(), 0);
    saver.emit("/org/freedesktop/ScreenSaver", screenSaver, "ActiveChanged", false);
    EXPECT_TRUE(eventually("the app recording from the new server",
                           [&] { return sound->clientRecordings() == 2; }));

    // The same meeting: stopping it ends both recordings.
    activateAction("toggleMeetingRecording");
    EXPECT_TRUE(eventually("the recording to end", [&] { return sound->clientRecordings() == 0; }));
}

}  // namespace
}  // namespace quendra::test
