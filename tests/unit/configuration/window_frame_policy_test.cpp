/*
 * Checks when a saved window frame is used again and where the window then goes. Saved JSON passes
 * through AppSettings, which drops damaged values, and then through WindowFramePolicy::restore,
 * which weighs the size and place against the monitors present. An empty result at either step
 * means the default window. Most of the rules sit as rows in one table, and the closing tests
 * cover the empty store and the stored form.
 */
#include "core/configuration/window_frame_policy.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "core/configuration/app_settings.hpp"

namespace quendra {

// GoogleTest finds this by argument-dependent lookup in the namespace of WindowFrame, so it cannot
// move into the unnamed namespace below. It makes failures show the frame as JSON.
void PrintTo(const WindowFrame& frame, std::ostream* out) {
    *out << frame.toJSON().dump();
}

namespace {

constexpr int minimumWidth = 980;
constexpr int minimumHeight = 640;
// The two areas touch at x = 1920 without overlapping, so a frame across that line lies partly on
// both.
const ScreenArea laptop{0, 0, 1920, 1080};
const ScreenArea wideMonitor{1920, 0, 2560, 1440};

// Without a position, as a frame is saved when its place is not known.
nlohmann::json stored(int width, int height, bool maximized = false) {
    return WindowFrame{width, height, maximized, std::nullopt}.toJSON();
}

nlohmann::json storedAt(int x, int y, int width, int height, bool maximized = false) {
    return WindowFrame{width, height, maximized, WindowFrame::Position{x, y}}.toJSON();
}

// The expected counterpart of stored(), as frameAt() is of storedAt().
WindowFrame frame(int width, int height, bool maximized = false) {
    return {width, height, maximized, std::nullopt};
}

WindowFrame frameAt(int x, int y, int width, int height, bool maximized = false) {
    return {width, height, maximized, WindowFrame::Position{x, y}};
}

// The saved value goes through the settings store as the app keeps it.
class WindowFramePolicyTest : public ::testing::Test {
  protected:
    std::optional<WindowFrame> restore(const nlohmann::json& saved,
                                       const std::vector<ScreenArea>& monitors) {
        // Writes the raw JSON past setMainWindowFrame, which takes a WindowFrame and so could not
        // store damaged values. Every call replaces the value of the case before.
        store.setValue(AppSettings::mainWindowFrameKey, saved);
        return WindowFramePolicy::restore(settings.mainWindowFrame(), monitors, minimumWidth,
                                          minimumHeight);
    }

    MemoryKeyValueStore store;
    AppSettings settings{store};
};

// A frame that sticks out is moved, not shrunk. Saved at 1500, 600 with 1200 x 800 on the laptop,
// it can start no further than 1920 - 1200 = 720 and 1080 - 800 = 280, which gives 720, 280.
TEST_F(WindowFramePolicyTest, RestoresWhatStillFitsAndFallsBackToTheDefaultOtherwise) {
    const std::vector<ScreenArea> one{laptop};
    const std::vector<ScreenArea> two{laptop, wideMonitor};
    // The monitor showing most of the frame is preferred if the frame fits on it. At x = 1700 and
    // 1440 wide, 220 px lie on the laptop and 1220 on the second monitor, so x becomes 1920. A
    // 2400 x 1300 frame at 100, 100 mostly covers the laptop but is too large for it, and goes to
    // the second monitor.
    const struct {
        const char* what;
        nlohmann::json saved;
        // The monitors present at the restore, which need not be those the frame was saved on.
        std::vector<ScreenArea> monitors;
        // Empty stands for the default window. Sharing just an edge with a monitor counts as
        // off-screen, and a maximised frame must still have a usable size to return to.
        std::optional<WindowFrame> expected;
    } cases[] = {
        // Damaged values.
        {"size as text", {{"width", "1440"}, {"height", 900}, {"maximized", false}}, one, {}},
        {"fractional size", {{"width", 1440.5}, {"height", 900}, {"maximized", false}}, one, {}},
        {"maximised as a number", {{"width", 1440}, {"height", 900}, {"maximized", 1}}, one, {}},
        {"no maximised flag", {{"width", 1440}, {"height", 900}}, one, {}},
        {"x without y",
         {{"width", 1440}, {"height", 900}, {"maximized", false}, {"x", 3}},
         one,
         {}},
        {"y as null",
         {{"width", 1440}, {"height", 900}, {"maximized", false}, {"x", 3}, {"y", nullptr}},
         one,
         {}},
        {"width beyond an int",
         {{"width", 5000000000LL}, {"height", 900}, {"maximized", false}},
         one,
         {}},
        {"an array", nlohmann::json::array({1440, 900}), one, {}},
        {"a string", "1440x900", one, {}},
        {"null", nullptr, one, {}},
        // Absurd sizes.
        {"zero size", stored(0, 0), one, {}},
        {"negative width", stored(-1440, 900), one, {}},
        {"100,000 px wide", stored(100000, 900), two, {}},
        {"100,000 px high", stored(1440, 100000), two, {}},
        {"below the window's minimum", stored(900, 700), one, {}},
        // Sizes and places that fit.
        {"fits", stored(1440, 900), one, frame(1440, 900)},
        {"just the minimum", stored(980, 640), one, frame(980, 640)},
        {"as large as the monitor", storedAt(0, 0, 1920, 1080), one, frameAt(0, 0, 1920, 1080)},
        {"placed on the laptop", storedAt(100, 50, 1440, 900), two, frameAt(100, 50, 1440, 900)},
        {"placed on the second monitor", storedAt(2200, 200, 1440, 900), two,
         frameAt(2200, 200, 1440, 900)},
        {"fits only the larger monitor", stored(2400, 1300), two, frame(2400, 1300)},
        {"larger than every monitor left", stored(2400, 1300), one, {}},
        // Partly off-screen: back onto the monitor that shows most of it.
        {"past the right and bottom edges", storedAt(1500, 600, 1200, 800), one,
         frameAt(720, 280, 1200, 800)},
        {"above and left of the screen", storedAt(-300, -100, 1200, 800), one,
         frameAt(0, 0, 1200, 800)},
        {"straddling two monitors, more on the second", storedAt(1700, 100, 1440, 900), two,
         frameAt(1920, 100, 1440, 900)},
        {"too large for the monitor it mostly covers", storedAt(100, 100, 2400, 1300), two,
         frameAt(1920, 100, 2400, 1300)},
        // Off every screen.
        {"far beyond the screens", storedAt(5000, 5000, 1440, 900), two, {}},
        {"on a monitor since unplugged", storedAt(2200, 200, 1440, 900), one, {}},
        {"touching the screen's edge only", storedAt(1920, 0, 1440, 900), one, {}},
        {"no monitors at all", stored(1440, 900), {}, {}},
        // Maximised.
        {"maximised", stored(1440, 900, true), one, frame(1440, 900, true)},
        {"maximised on the second monitor", storedAt(2200, 200, 1440, 900, true), two,
         frameAt(2200, 200, 1440, 900, true)},
        {"maximised with a size too large to restore", stored(4000, 3000, true), two, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(restore(c.saved, c.monitors), c.expected) << c.what;
    }
}

TEST_F(WindowFramePolicyTest, NothingSavedOpensAtTheDefault) {
    EXPECT_FALSE(settings.mainWindowFrame());
    EXPECT_FALSE(WindowFramePolicy::restore(std::nullopt, std::vector<ScreenArea>{laptop},
                                            minimumWidth, minimumHeight));
}

TEST_F(WindowFramePolicyTest, ASavedFrameIsStoredUnderItsKeyAndReadsBackTheSame) {
    // The negative x comes back unchanged: the settings store a place as given, and moving it onto
    // a screen is left to the policy.
    for (const auto& saved : {frame(1440, 900), frameAt(-20, 35, 1200, 800, true)}) {
        settings.setMainWindowFrame(saved);
        EXPECT_EQ(settings.mainWindowFrame(), saved);
    }
    // The key is spelled out because a renamed one would lose the frames already saved. The value
    // is that of the second pass, and it keeps x and y beside the size rather than in an object of
    // their own.
    EXPECT_EQ(store.value("qd.window.frame"),
              (nlohmann::json{
                  {"width", 1200}, {"height", 800}, {"maximized", true}, {"x", -20}, {"y", 35}}));
}

}  // namespace
}  // namespace quendra
