// The find bar's keys, typed for real: the keyboard events come through the X server
// (xdotool), as a user's would.

#include "app/browser/find_bar_view.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/widgets/brand_resources.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

// Drives a find bar in a mapped window with real key events and records what its two callbacks
// report. The fixture gives the window the X server's focus, presents the bar and waits until the
// window is active; type then sends keys through xdotool and lets the main context handle them, so
// a test reads the outcome from searches_ and closes_.
bool xdotool(const std::string& arguments) {
    return test::runCommandLine("xdotool " + arguments);
}

class FindBarViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BrandResources::installStyleSheet();
        bar_.onSearch = [this](const std::string& query, bool backwards) {
            searches_.emplace_back(query, backwards);
        };
        bar_.onClose = [this] { ++closes_; };
        window_.set_title(title_);
        window_.set_child(bar_);
        window_.present();
        ASSERT_TRUE(test::runMainContextUntil([&] { return window_.get_mapped(); }));
        ASSERT_TRUE(xdotool("search --name '^" + title_ + "$' windowfocus"));
        bar_.present();
        ASSERT_TRUE(test::runMainContextUntil([&] { return window_.is_active(); }));
    }

    void type(const std::string& keys) {
        ASSERT_TRUE(xdotool(keys));
        // The condition is never true, so the main context runs for the whole 300 ms and the key
        // events can arrive.
        test::runMainContextUntil([] { return false; }, std::chrono::milliseconds(300));
    }

    using Search = std::pair<std::string, bool>;
    // Before the widgets below are built.
    const bool gtkReady_ = (test::ensureGtk(), true);
    // Also the search pattern for xdotool, between ^ and $, so it has to stay free of characters
    // special to a regular expression.
    const std::string title_ = "Find bar under test";
    Gtk::Window window_;
    FindBarView bar_;
    std::vector<Search> searches_;
    int closes_ = 0;
};

TEST_F(FindBarViewTest, TypingSearchesForwardAndShiftReturnSearchesBackwards) {
    type("type --delay 20 ab");
    // Each letter searches the text so far: "a", then "ab", two searches in all.
    ASSERT_TRUE(test::runMainContextUntil([&] { return searches_.size() == 2; }));
    EXPECT_EQ(searches_, (std::vector<Search>{{"a", false}, {"ab", false}}));

    type("key Return");
    type("key shift+Return");
    ASSERT_TRUE(test::runMainContextUntil([&] { return searches_.size() == 4; }));
    EXPECT_EQ(searches_[2], (Search{"ab", false}));
    EXPECT_EQ(searches_[3], (Search{"ab", true}));
}

TEST_F(FindBarViewTest, EscapeClosesTheBar) {
    type("key Escape");
    ASSERT_TRUE(test::runMainContextUntil([&] { return closes_ == 1; }));
    EXPECT_FALSE(bar_.get_visible());
    EXPECT_TRUE(searches_.empty());
}

}  // namespace
}  // namespace quendra
