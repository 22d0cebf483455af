// Opening the desktop's sound settings: the first settings program found on PATH is
// launched, and a desktop without any is no error.

#include <giomm/init.h>
#include <glib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/speech/pulse_audio_capture_engine.hpp"

namespace quendra {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Points PATH at a folder of the test's own, so that a search of PATH finds just the programs the
// test installed there, and puts the old PATH back afterwards.
class SystemAudioSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Gio::init();
        std::string pattern = (fs::temp_directory_path() / "quendra-settings-XXXXXX").string();
        // mkdtemp writes the name it chose over the X's in pattern, so root must be taken from
        // pattern after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(root / "bin");
        savedPath = std::getenv("PATH");
        ::setenv("PATH", (root / "bin").c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath.c_str(), 1);
        fs::remove_all(root);
    }

    // A stand-in settings program that writes down how it was called.
    void installProgram(const std::string& name) {
        const fs::path program = root / "bin" / name;
        // The script inherits the test's PATH, where mv does not exist, so it sets its own. It
        // writes launched.tmp and then renames it, so launched() cannot read a half-written line.
        std::ofstream(program) << "#!/bin/sh\nPATH=/usr/bin:/bin\necho \"" << name << " $*\" > '"
                               << (root / "launched.tmp").string() << "'\nmv '"
                               << (root / "launched.tmp").string() << "' '"
                               << (root / "launched").string() << "'\n";
        fs::permissions(program, fs::perms::owner_all);
    }

    // Polls for the script's file for up to 10 s, running pending main-context work between looks
    // without blocking; the line is empty if no file appeared.
    std::string launched() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!fs::exists(root / "launched") && std::chrono::steady_clock::now() < deadline) {
            g_main_context_iteration(nullptr, FALSE);
            std::this_thread::sleep_for(10ms);
        }
        std::ifstream in(root / "launched");
        std::string line;
        std::getline(in, line);
        return line;
    }

    fs::path root;
    std::string savedPath;
};

TEST_F(SystemAudioSettingsTest, OpensTheDesktopsSoundSettingsFirst) {
    // Both are installed, so the answer shows which one is preferred.
    installProgram("pavucontrol");
    installProgram("gnome-control-center");
    PulseAudioCaptureEngine::openSystemAudioSettings();
    EXPECT_EQ(launched(), "gnome-control-center sound");
}

TEST_F(SystemAudioSettingsTest, FallsBackToTheMixer) {
    installProgram("pavucontrol");
    PulseAudioCaptureEngine::openSystemAudioSettings();
    // The trailing space is the script's own: it echoes the name, a space and then no arguments.
    EXPECT_EQ(launched(), "pavucontrol ");
}

TEST_F(SystemAudioSettingsTest, WithoutASettingsProgramNothingHappens) {
    EXPECT_NO_THROW(PulseAudioCaptureEngine::openSystemAudioSettings());
    EXPECT_FALSE(fs::exists(root / "launched"));
}

}  // namespace
}  // namespace quendra
