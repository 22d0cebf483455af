// The private sound server that the audio tests run on: its layout is what they rely on,
// and it must be gone after the test.

#include "tests/support/pulse_audio_server.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace quendra::test {
namespace {

TEST(PulseAudioServerTest, OffersTheCallSinkAndTheMicrophoneAsDefaults) {
    PulseAudioServer server;
    EXPECT_EQ(std::getenv("PULSE_SERVER"), server.address());
    const std::string info = server.pactl({"info"});
    EXPECT_NE(info.find("Default Sink: sysout\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Default Source: mic\n"), std::string::npos) << info;
}

TEST(PulseAudioServerTest, WithoutMicrophoneOnlyMonitorsAreSources) {
    PulseAudioServer server(PulseAudioServer::Options{.microphone = false, .extraCommands = {}});
    const std::string sources = server.pactl({"list", "short", "sources"});
    EXPECT_NE(sources.find("sysout.monitor"), std::string::npos) << sources;
    EXPECT_EQ(sources.find("mic"), std::string::npos) << sources;
}

TEST(PulseAudioServerTest, PlaysIntoANamedSinkAndStopsWithTheFixture) {
    pid_t pid = 0;
    {
        PulseAudioServer server;
        pid = server.pid();
        const auto tone = server.scratchDirectory() / "tone.wav";
        PulseAudioServer::writeTone(tone, 440, 0.3);
        EXPECT_EQ(server.play(tone, "micfeed")->wait(), 0);
    }
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Gone, or a zombie waiting for whoever adopted the daemon.
    EXPECT_TRUE(line.empty() || line.substr(line.rfind(')') + 2, 1) == "Z") << line;
    EXPECT_EQ(std::getenv("PULSE_SERVER"), nullptr);
}

}  // namespace
}  // namespace quendra::test
