// Page zoom: steps of a tenth from the keyboard or the menu's actions, never beyond 200 %
// or below 70 %, and back to actual size. The page itself tells its zoom: its viewport,
// in CSS pixels, narrows as it zooms in.

#include <cmath>

#include "tests/e2e/desktop_e2e_test.hpp"

namespace quendra::test {
namespace {

class ZoomTest : public DesktopE2eTest {
  protected:
    int viewportWidth() {
        const auto element = locate(startPageTitle, "internal-link");
        return element ? element->viewportWidth : 0;
    }

    // Waits for the page to show the zoom; CSS pixels are whole, so allow one either way.
    bool pageZoomReaches(double zoom, int actualSizeWidth) {
        const int expected = static_cast<int>(std::lround(actualSizeWidth / zoom));
        return eventually("the page at " + std::to_string(std::lround(zoom * 100)) + " %",
                          [&] { return std::abs(viewportWidth() - expected) <= 1; });
    }

    void repeatAction(const std::string& name, int times) {
        for (int i = 0; i < times; ++i) activateAction(name);
    }
};

TEST_F(ZoomTest, StepsStopAtTheLimitsAndActualSizeRestores) {
    launchApp();
    const int actualSize = viewportWidth();
    ASSERT_GT(actualSize, 900);

    pressKeys(startPageTitle, "ctrl+plus");
    EXPECT_TRUE(pageZoomReaches(1.1, actualSize));
    pressKeys(startPageTitle, "ctrl+minus");
    EXPECT_TRUE(pageZoomReaches(1.0, actualSize));

    // Actions over the bus are handled in order, before the page is asked again.
    repeatAction("zoom-in", 14);
    EXPECT_TRUE(pageZoomReaches(2.0, actualSize));
    repeatAction("zoom-out", 20);
    EXPECT_TRUE(pageZoomReaches(0.7, actualSize));
    activateAction("actual-size");
    EXPECT_TRUE(pageZoomReaches(1.0, actualSize));
}

}  // namespace
}  // namespace quendra::test
