// The window's toast built for real on a display, in light and dark, read back from what
// it draws.
#include "app/widgets/download_toast_view.hpp"

#include <gtest/gtest.h>

#include <string>

#include "app/widgets/brand_resources.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "tests/support/gtk_test_environment.hpp"
#include "tests/support/widget_pixels.hpp"

namespace quendra {
namespace {

using test::rgb;
using test::sameColor;

// Every test shares this one set-up: a window whose child is the toast's widget. SetUp forces no
// scheme, so a test has to call setScheme() before it reads a colour.
class DownloadToastViewTest : public ::testing::Test {
  protected:
    // The window is presented while the toast has no notice yet; the surface is waited for later,
    // in presentAndWait().
    void SetUp() override {
        BrandResources::installStyleSheet();
        window_.set_default_size(700, 160);
        window_.set_child(toast_.widget());
        window_.present();
    }
    void TearDown() override { setScheme(ADW_COLOR_SCHEME_DEFAULT); }

    // Drains the main loop after the switch, so that the restyling it queues is done before pixels
    // are rendered.
    static void setScheme(AdwColorScheme scheme) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        test::drainMainContext();
    }

    // The rounded box that carries the toast's surface.
    Gtk::Widget& surface() { return *toast_.widget().get_first_child(); }

    // A notice is ready to be read only once its surface is mapped and has a size in both
    // directions; rendering it sooner would give no usable pixels.
    void presentAndWait(const DownloadNotice& notice) {
        toast_.present(notice);
        ASSERT_TRUE(test::runMainContextUntil([&] {
            return surface().get_mapped() && surface().get_width() > 0 &&
                   surface().get_height() > 0;
        }));
    }

    // The colour of the icon's most opaque pixel, taken as opaque: a symbolic icon is drawn
    // in one tint, and a thin one nowhere quite opaque.
    static Gdk::RGBA iconTint(Gtk::Widget& icon) {
        // The icon is rendered once and the whole scan reads that one picture.
        const test::RenderedPixels pixels(icon);
        // Starts fully transparent, and only a strictly greater alpha replaces it, so the first of
        // equally opaque pixels wins. An icon that drew nothing would come out as opaque black and
        // fail against the brand tints.
        Gdk::RGBA strongest(0, 0, 0, 0);
        for (int y = 0; y < pixels.height(); ++y) {
            for (int x = 0; x < pixels.width(); ++x) {
                if (pixels.at(x, y).get_alpha() > strongest.get_alpha()) strongest = pixels.at(x, y);
            }
        }
        strongest.set_alpha(1);
        return strongest;
    }

    // Has to be declared before the window and the toast, because members are initialised in this
    // order and both need GTK running when they are constructed.
    const bool gtkReady_ = (test::ensureGtk(), true);
    Gtk::Window window_;
    DownloadToastView toast_;
};

std::string describe(const Gdk::RGBA& colour) {
    return colour.to_string();
}

TEST_F(DownloadToastViewTest, EachToneIsTintedInItsBrandColourInLightAndDark) {
    // The expected colour is kept as a function of the appearance, so one row serves both light
    // and dark.
    struct Case {
        const char* what;
        DownloadNotice notice;
        Gdk::RGBA (*tint)(bool dark);
    };
    const Case cases[] = {
        {"saved file", DownloadNotice::saved("/tmp/Report.docx"), BrandResources::successText},
        {"link copied", DownloadNotice::info("Link copied to clipboard"), BrandResources::noteTeal},
        {"failure", DownloadNotice::failed("Could not save Report.docx: disk full"),
         BrandResources::errorText},
    };
    for (const bool dark : {false, true}) {
        setScheme(dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        // The notices follow one another in the same toast, so each one must also replace the tint
        // left by the one before.
        for (const Case& c : cases) {
            presentAndWait(c.notice);
            // Looked up again after every notice instead of being kept from the last one. With no
            // condition given, it relies on the tone's icon being the image the search returns.
            auto* icon = test::findDescendant<Gtk::Image>(surface());
            ASSERT_NE(icon, nullptr);
            const Gdk::RGBA tint = iconTint(*icon);
            // The tolerance of 4 steps in 255 leaves room for rounding in a pixel that is not
            // quite opaque.
            EXPECT_TRUE(sameColor(tint, c.tint(dark), 4.0 / 255))
                << c.what << (dark ? " dark: " : " light: ") << describe(tint);
        }
    }
}

TEST_F(DownloadToastViewTest, SurfaceTextAndCloseFollowTheAppearance) {
    // These are colours as seen, after blending. The dark border, for instance, has a red of 0.14
    // × 222 + 0.86 × 28 = 55.2, hence 55.
    struct Look {
        Gdk::RGBA background;
        Gdk::RGBA border;
        Gdk::RGBA text;
        Gdk::RGBA close;
    };
    const Look light{rgb(255, 255, 255), rgb(232, 232, 232), rgb(28, 28, 28), rgb(85, 85, 85)};
    // The dark border is the light text colour at 14 %, seen here over the dark surface.
    const Look dark{rgb(28, 28, 28), rgb(55, 55, 55), rgb(222, 221, 219), rgb(187, 187, 187)};
    for (const bool isDark : {false, true}) {
        setScheme(isDark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        presentAndWait(DownloadNotice::info("Link copied to clipboard"));
        const Look& look = isDark ? dark : light;
        const char* appearance = isDark ? "dark" : "light";
        // Rendered anew in each pass, after the scheme and the notice are set, as a picture taken
        // earlier would keep the old colours.
        const test::RenderedPixels pixels(surface());
        const int middle = pixels.height() / 2;
        // Column 5 lies inside the border, which takes up column 0, and still left of the toast's
        // content, so it shows the bare surface.
        EXPECT_TRUE(sameColor(pixels.at(5, middle), look.background))
            << appearance << ": " << describe(pixels.at(5, middle));
        // The border runs round the surface, 1 pixel wide; the left edge is clear of the
        // rounded corners half-way down.
        EXPECT_TRUE(sameColor(pixels.at(0, middle), look.border, 4.0 / 255))
            << appearance << ": " << describe(pixels.at(0, middle));

        auto* label = test::findDescendant<Gtk::Label>(surface(), [](Gtk::Label& l) {
            return l.get_text() == "Link copied to clipboard";
        });
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(sameColor(label->get_style_context()->get_color(), look.text)) << appearance;
        // The close button has no text to search for, so it is recognised by its tooltip; changing
        // that wording means changing this search too.
        auto* close = test::findDescendant<Gtk::Button>(surface(), [](Gtk::Button& b) {
            return b.get_tooltip_text() == "Dismiss";
        });
        ASSERT_NE(close, nullptr);
        // The whole button is scanned, not just its image. This works as long as the cross is the
        // most opaque thing the button draws.
        EXPECT_TRUE(sameColor(iconTint(*close), look.close, 4.0 / 255))
            << appearance << ": " << describe(iconTint(*close));
    }
}

TEST_F(DownloadToastViewTest, FileButtonsAreTheBrandPillsInBothAppearances) {
    // Only one notice is presented in this test, and the two button pointers found in it are used
    // again in both appearances.
    presentAndWait(DownloadNotice::saved("/tmp/Report.docx"));
    // The search is by type as well as by label, so an ordinary button with the same words would
    // not be found and the assertion below would name it.
    auto* reveal = test::findDescendant<QDPillButton>(
        surface(), [](QDPillButton& b) { return b.labelText == "Show in Files"; });
    auto* open = test::findDescendant<QDPillButton>(
        surface(), [](QDPillButton& b) { return b.labelText == "Open"; });
    ASSERT_NE(reveal, nullptr) << "Show in Files is no pill button";
    ASSERT_NE(open, nullptr) << "Open is no pill button";
    EXPECT_EQ(reveal->variant(), QDPillButton::Variant::secondary);
    EXPECT_EQ(open->variant(), QDPillButton::Variant::primary);
    EXPECT_DOUBLE_EQ(reveal->fontSize(), 11.5);
    EXPECT_DOUBLE_EQ(open->fontSize(), 11.5);
    // Heights are exact, but the widths further down are only minimums, because the room a label
    // needs depends on the font in use.
    EXPECT_EQ(reveal->get_allocation().get_height(), 26);
    EXPECT_EQ(open->get_allocation().get_height(), 26);
    EXPECT_GE(reveal->get_allocation().get_width(), 108);
    EXPECT_GE(open->get_allocation().get_width(), 60);

    for (const bool dark : {false, true}) {
        setScheme(dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
        const char* appearance = dark ? "dark" : "light";
        // The primary pill is filled; the secondary one is clear inside its border.
        const test::RenderedPixels openPixels(*open);
        const Gdk::RGBA fill = dark ? rgb(161, 158, 149) : rgb(122, 118, 108);
        // Row 3 at half the width is inside the pill but above its label, so the read takes the
        // fill and not a letter.
        const Gdk::RGBA inside = openPixels.at(openPixels.width() / 2, 3);
        EXPECT_TRUE(sameColor(inside, fill)) << appearance << ": " << describe(inside);
        EXPECT_TRUE(sameColor(open->get_style_context()->get_color(),
                              dark ? rgb(28, 28, 28) : rgb(255, 255, 255)))
            << appearance;
        const test::RenderedPixels revealPixels(*reveal);
        // An alpha of exactly 0 shows that the secondary pill paints no background of its own; a
        // fill in the toast's colour would look the same on screen but fail here.
        EXPECT_EQ(revealPixels.at(revealPixels.width() / 2, 3).get_alpha(), 0) << appearance;
        EXPECT_TRUE(sameColor(reveal->get_style_context()->get_color(),
                              dark ? rgb(222, 221, 219) : rgb(28, 28, 28)))
            << appearance;
    }
}

}  // namespace
}  // namespace quendra
