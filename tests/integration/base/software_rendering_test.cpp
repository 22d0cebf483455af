/*
 * Checks when software rendering is chosen, using a temporary device folder and the real process
 * environment. SetUp() saves and clears the two variables and works out a folder path of its own,
 * and TearDown() restores both. Each test then arranges devices or variables, calls
 * chooseWithoutRenderNode() and reads the variables back.
 */
#include "platform/base/software_rendering.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace quendra {
namespace {

namespace fs = std::filesystem;

// A stand-in for /dev/dri holding the given device names, and the toolkit's variables as
// the case gives them; both are put back afterwards.
class SoftwareRenderingTest : public testing::Test {
  protected:
    // Leaves the folder absent, because having none is itself a case; makeDevices() creates it
    // when needed.
    void SetUp() override {
        for (const char* name : {"GSK_RENDERER", "GDK_DEBUG"}) {
            const char* value = std::getenv(name);
            saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
            unsetenv(name);
        }
        // The process id and test name keep test processes running side by side out of each
        // other's folders.
        dri_ = fs::temp_directory_path() /
               ("quendra-dri-" + std::to_string(getpid()) + "-" +
                testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dri_);
    }
    void TearDown() override {
        fs::remove_all(dri_);
        for (const auto& [name, value] : saved_) {
            // A variable that was unset is removed again, as setting it to an empty string would
            // not be the same.
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
    }

    // Plain files stand in for device nodes. An empty list still creates the folder, which sets
    // "empty" apart from "absent".
    void makeDevices(const std::vector<std::string>& names) {
        fs::create_directories(dri_);
        for (const auto& name : names) std::ofstream(dri_ / name).put('\n');
    }
    static std::string env(const char* name) {
        const char* value = std::getenv(name);
        return value ? value : "<unset>";
    }

    fs::path dri_;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SoftwareRenderingTest, IsChosenOnlyWhereNoRenderNodeExists) {
    struct Case {
        const char* what;
        std::optional<std::vector<std::string>> devices;  // none: no folder at all
        bool chosen;
    };
    const Case cases[] = {
        {"no device folder", std::nullopt, true},
        {"an empty device folder", std::vector<std::string>{}, true},
        {"a display controller without a render node", std::vector<std::string>{"card0"}, true},
        {"a render node", std::vector<std::string>{"card0", "renderD128"}, false},
        {"a second render node only", std::vector<std::string>{"renderD129"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh start within one test. TearDown() must come first: otherwise
        // SetUp() would save the "cairo" left by the last case as the original value.
        TearDown();
        SetUp();
        if (c.devices) makeDevices(*c.devices);
        EXPECT_EQ(SoftwareRendering::chooseWithoutRenderNode(dri_), c.chosen);
        EXPECT_EQ(env("GSK_RENDERER"), c.chosen ? "cairo" : "<unset>");
        EXPECT_EQ(env("GDK_DEBUG"), c.chosen ? "gl-disable" : "<unset>");
    }
}

TEST_F(SoftwareRenderingTest, ARendererChosenInTheEnvironmentStands) {
    // The folder does not exist, which alone would lead to software rendering, so the refusal
    // comes from the variable.
    setenv("GSK_RENDERER", "ngl", 1);
    EXPECT_FALSE(SoftwareRendering::chooseWithoutRenderNode(dri_));
    EXPECT_EQ(env("GSK_RENDERER"), "ngl");
    EXPECT_EQ(env("GDK_DEBUG"), "<unset>");
}

TEST_F(SoftwareRenderingTest, OtherToolkitDebugFlagsAreKept) {
    setenv("GDK_DEBUG", "events", 1);
    EXPECT_TRUE(SoftwareRendering::chooseWithoutRenderNode(dri_));
    EXPECT_EQ(env("GDK_DEBUG"), "events,gl-disable");
}

}  // namespace
}  // namespace quendra
