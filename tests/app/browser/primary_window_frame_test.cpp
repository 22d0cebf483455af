// The primary window's frame on a real display: given back from the settings at the next
// launch when it still suits the monitors, and saved as the user leaves it.
#include <gtest/gtest.h>

#include <memory>

#include "app/browser/browser_windows.hpp"
#include "app/browser/x11_window_position.hpp"
#include "core/configuration/key_value_store.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

// Checks how a window's size, maximised state and place travel between the settings and the
// screen. A test puts a frame into an in-memory store, opens a window over the same store and
// looks at what the window took from it, or changes the window and reads the frame back. The frame
// has to be stored before open is called, and closeAll ends one window before the next case
// begins.
class PrimaryWindowFrameTest : public ::testing::Test {
  protected:
    void TearDown() override { closeAll(); }

    // Draining the main context lets work queued by the closing finish before another window opens
    // or the fixture is destroyed.
    void closeAll() {
        for (const auto& controller : windows_.all()) controller->close();
        test::drainMainContext();
    }

    // Opens a window as the application controller does, and answers its top-level window.
    TabGroupWindow& open(bool isPrimary) {
        BrowserWindowController::Options options{
            std::nullopt, std::make_shared<WebEngineView>(WebViewConfiguration::makeDefault()),
            isPrimary,    false,
            std::nullopt, false};
        auto controller = std::make_shared<BrowserWindowController>(std::move(options), settings_);
        windows_.add(controller);
        windows_.showInNewGroup(controller);
        return *controller->tabGroup();
    }

    static std::pair<int, int> defaultSize(const Gtk::Window& window) {
        int width = 0;
        int height = 0;
        window.get_default_size(width, height);
        return {width, height};
    }

    // Writes raw JSON past AppSettings, so a test can also store a frame that WindowFrame itself
    // could not produce, such as a width that is a word.
    void save(const nlohmann::json& frame) {
        store_.setValue(AppSettings::mainWindowFrameKey, frame);
    }
    std::optional<nlohmann::json> saved() const {
        return store_.value(AppSettings::mainWindowFrameKey);
    }

    // The order matters: settings_ refers to store_, and windows_ is built from application_ and
    // settings_, so each is constructed after what it uses and destroyed before it.
    Glib::RefPtr<Gtk::Application> application_ = test::registeredApplication();
    MemoryKeyValueStore store_;
    AppSettings settings_{store_};
    BrowserWindows windows_{application_, settings_};
};

TEST_F(PrimaryWindowFrameTest, OpensWithTheSavedSizeAndMaximisedState) {
    const struct {
        const char* what;
        WindowFrame saved;
    } cases[] = {
        {"resized", {1200, 800, false, std::nullopt}},
        {"maximised", {1300, 850, true, std::nullopt}},
    };
    for (const auto& c : cases) {
        save(c.saved.toJSON());
        auto& window = open(true);
        EXPECT_EQ(defaultSize(window), std::pair(c.saved.width, c.saved.height)) << c.what;
        EXPECT_TRUE(test::runMainContextUntil([&] { return window.get_mapped(); })) << c.what;
        EXPECT_EQ(window.is_maximized(), c.saved.maximized) << c.what;
        closeAll();
    }
}

// All four frames ask for a maximised window, so a window that is not maximised shows that the
// frame was dropped as a whole and not just its size. The last one has a size that is accepted
// elsewhere, 1200 by 800; its position alone rules it out.
TEST_F(PrimaryWindowFrameTest, ADamagedOrUnsuitableSavedFrameLeavesTheDefault) {
    const struct {
        const char* what;
        nlohmann::json saved;
    } cases[] = {
        {"damaged", {{"width", "wide"}, {"height", 800}, {"maximized", true}}},
        {"absurd", WindowFrame{100000, 100000, true, std::nullopt}.toJSON()},
        {"below the minimum", WindowFrame{600, 400, true, std::nullopt}.toJSON()},
        {"off every screen",
         WindowFrame{1200, 800, true, WindowFrame::Position{9000, 9000}}.toJSON()},
    };
    for (const auto& c : cases) {
        save(c.saved);
        auto& window = open(true);
        EXPECT_EQ(defaultSize(window),
                  std::pair(TabGroupWindow::defaultWidth, TabGroupWindow::defaultHeight))
            << c.what;
        EXPECT_FALSE(window.is_maximized()) << c.what;
        // Only the user's own resize or leaving the window replaces what was stored.
        EXPECT_EQ(saved(), c.saved) << c.what;
        closeAll();
    }
}

TEST_F(PrimaryWindowFrameTest, OnlyThePrimaryWindowOpensWithTheSavedFrame) {
    save(WindowFrame{1200, 800, true, std::nullopt}.toJSON());
    auto& window = open(false);
    EXPECT_EQ(defaultSize(window),
              std::pair(TabGroupWindow::defaultWidth, TabGroupWindow::defaultHeight));
    EXPECT_FALSE(window.is_maximized());
}

TEST_F(PrimaryWindowFrameTest, ResizesAreSavedOnceTheySettleAndLeavingSavesAtOnce) {
    auto& window = open(true);
    ASSERT_TRUE(test::runMainContextUntil([&] { return window.get_mapped(); }));
    // Opening and mapping the window must not store a frame by itself.
    ASSERT_FALSE(saved());

    // Two sizes follow each other without the main context running in between; the frame that is
    // stored has to be the second, 1110 by 770.
    window.set_default_size(1100, 760);
    window.set_default_size(1110, 770);
    ASSERT_TRUE(test::runMainContextUntil([&] { return saved().has_value(); }));
    auto frame = settings_.mainWindowFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::pair(frame->width, frame->height), std::pair(1110, 770));
    EXPECT_FALSE(frame->maximized);

    window.set_default_size(1150, 790);
    // The settings are read straight after close, with no main context run, so the 1150 by 790
    // frame has to be written during the call and cannot wait for the size to settle.
    window.close();
    frame = settings_.mainWindowFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(std::pair(frame->width, frame->height), std::pair(1150, 790));
}

// The display of these tests has no window manager: the window goes where it is moved.
TEST_F(PrimaryWindowFrameTest, OnX11TheWindowReturnsToItsSavedPlaceAndItsPlaceIsSaved) {
    // Availability can only be asked of a window, so one is opened for the question and closed
    // again before the frame is stored.
    auto& probe = open(false);
    if (!X11WindowPosition::isAvailable(probe)) GTEST_SKIP() << "positions are X11's only";
    closeAll();

    const WindowFrame::Position place{123, 77};
    save(WindowFrame{1000, 700, false, place}.toJSON());
    auto& window = open(true);
    // A position that cannot be read yet is an empty optional, which differs from any place, so
    // the wait goes on.
    EXPECT_TRUE(test::runMainContextUntil([&] { return X11WindowPosition::read(window) == place; }))
        << "the window stands at "
        << X11WindowPosition::read(window).value_or(WindowFrame::Position{}).x;

    const WindowFrame::Position moved{200, 150};
    X11WindowPosition::move(window, moved);
    // The move has to have taken effect before closing, because closing stores the place where the
    // window then stands.
    ASSERT_TRUE(
        test::runMainContextUntil([&] { return X11WindowPosition::read(window) == moved; }));
    window.close();
    const auto frame = settings_.mainWindowFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->position, moved);
}

}  // namespace
}  // namespace quendra
