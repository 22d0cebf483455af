/*
 * Checks that the brand's colours, fonts, icons and logos reach real widgets. The colour tests
 * force a scheme on the process-wide style manager, run the main loop dry and read the text colour
 * of widgets already on show; the fixture puts the default scheme back after each test. The font
 * and logo tests do without the fixture and start GTK themselves where they need it. Font files
 * are looked for from the working directory, so one test skips itself when they are absent and
 * another changes directory in a child process.
 */
#include "app/widgets/brand_resources.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/browser/offline_overlay_view.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "tests/support/gtk_test_environment.hpp"

namespace quendra {
namespace {

// Holds no widgets as members, so GTK can be started in SetUp, before the style sheet is installed
// and before a test body builds its first widget.
class BrandResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test::ensureGtk();
        BrandResources::installStyleSheet();
    }
    void TearDown() override { setScheme(ADW_COLOR_SCHEME_DEFAULT); }

    static void setScheme(AdwColorScheme scheme) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), scheme);
        test::drainMainContext();
    }

    // This is the colour CSS resolves for the widget, so no rendering is needed to compare it.
    static Gdk::RGBA textColor(Gtk::Widget& widget) {
        return widget.get_style_context()->get_color();
    }
};

// Allows one step of an 8-bit channel, alpha included: 28/255 matches 28.5/255 but not 30/255.
// That absorbs rounding between a parsed hex colour and the one the style returns.
bool sameColor(const Gdk::RGBA& a, const Gdk::RGBA& b) {
    const double tolerance = 1.0 / 255;
    return std::abs(a.get_red() - b.get_red()) <= tolerance &&
           std::abs(a.get_green() - b.get_green()) <= tolerance &&
           std::abs(a.get_blue() - b.get_blue()) <= tolerance &&
           std::abs(a.get_alpha() - b.get_alpha()) <= tolerance;
}

TEST_F(BrandResourcesTest, PillButtonsRecolourWhenTheStyleManagerSwitches) {
    Gtk::Window window;
    Gtk::Box box(Gtk::Orientation::VERTICAL);
    QDPillButton danger("Stop", QDPillButton::Variant::danger);
    QDPillButton primary("Try Again", QDPillButton::Variant::primary, "arrow.clockwise");
    box.append(danger);
    box.append(primary);
    window.set_child(box);
    window.present();

    // The window is already presented, so both buttons have to restyle themselves; building them
    // after the switch would prove less.
    setScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
    // Stops the test if the forced scheme did not take effect, since the expected colours below
    // would then belong to the other appearance.
    ASSERT_FALSE(BrandResources::isDarkAppearance());
    EXPECT_TRUE(sameColor(textColor(danger), BrandResources::errorText(false)));
    EXPECT_TRUE(sameColor(textColor(primary), Gdk::RGBA("#FFFFFF")));

    setScheme(ADW_COLOR_SCHEME_FORCE_DARK);
    ASSERT_TRUE(BrandResources::isDarkAppearance());
    EXPECT_TRUE(sameColor(textColor(danger), BrandResources::errorText(true)));
    EXPECT_TRUE(sameColor(textColor(primary), Gdk::RGBA("#1C1C1C")));

    // Going back to light shows that the recolouring works in both directions and not just on the
    // first change.
    setScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_TRUE(sameColor(textColor(danger), BrandResources::errorText(false)));
}

TEST_F(BrandResourcesTest, OfflineScreenShowingRecoloursAtOnce) {
    Gtk::Window window;
    OfflineOverlayView offline;
    window.set_child(offline);
    window.present();
    auto* title = test::findDescendant<Gtk::Label>(offline, [](Gtk::Label& label) {
        return label.get_text() == OfflineOverlayView::titleText;
    });
    ASSERT_NE(title, nullptr);

    // The same label pointer is read in both schemes, so the existing title must change colour
    // without the screen being built again.
    setScheme(ADW_COLOR_SCHEME_FORCE_LIGHT);
    EXPECT_TRUE(sameColor(textColor(*title), Gdk::RGBA("#1C1C1C")));
    setScheme(ADW_COLOR_SCHEME_FORCE_DARK);
    EXPECT_TRUE(sameColor(textColor(*title), Gdk::RGBA("#DEDDDB")));
}

// In a locale with a decimal comma, ordinary number formatting would write 0,22, and CSS would
// read that as an extra argument.
TEST_F(BrandResourcesTest, PaletteWritesAlphaWithAPointWhateverTheLocale) {
    const std::string dark = BrandResources::paletteStyleSheet(true);
    EXPECT_NE(dark.find("@define-color qd_input_border rgba(222,221,219,0.22);"),
              std::string::npos);
    EXPECT_NE(dark.find("@define-color qd_error_text rgba(255,134,124,1.00);"), std::string::npos);
    // "rgba(" is 5 characters and a three-digit red takes 3 more, so in rgba(222,... the comma
    // stands at offset 8. Being the first comma of the whole sheet, it also shows that none comes
    // earlier.
    EXPECT_EQ(dark.find(','), dark.find("rgba(") + 8);
}

TEST_F(BrandResourcesTest, PillButtonShowsItsIconOnlyWhenTheThemeHasOne) {
    QDPillButton known("Try Again", QDPillButton::Variant::primary, "arrow.clockwise", 14);
    EXPECT_TRUE(known.showsIcon());
    EXPECT_EQ(known.titleText(), "  Try Again");

    // The two leading spaces follow from naming a symbol, not from finding it: an unknown symbol
    // shows no icon, yet the title is still indented.
    QDPillButton unknown("Sparkle", QDPillButton::Variant::secondary, "no.such.symbol", 14);
    EXPECT_FALSE(unknown.showsIcon());
    EXPECT_EQ(unknown.titleText(), "  Sparkle");

    QDPillButton plain("Done", QDPillButton::Variant::secondary);
    EXPECT_FALSE(plain.showsIcon());
    EXPECT_EQ(plain.titleText(), "Done");

    // These are plain fields, so assigning them changes nothing on screen; applyStyle() is what
    // carries the label and symbol over to the button.
    plain.labelText = "Close";
    plain.symbolName = "xmark";
    EXPECT_EQ(plain.titleText(), "Done");  // nothing changes until the owner asks
    plain.applyStyle();
    EXPECT_TRUE(plain.showsIcon());
    EXPECT_EQ(plain.titleText(), "  Close");
}

TEST(BrandFontTest, WeightsPickTheirFaceAndOddWeightsTheRegularOne) {
    // A weight between two faces is not rounded to the nearer one: 650 lies between semibold 600
    // and bold 700 but gets the regular face. Weights above bold do stay bold.
    const std::pair<Pango::Weight, const char*> cases[] = {
        {Pango::Weight::THIN, "Urbanist-Regular"},
        {Pango::Weight::NORMAL, "Urbanist-Regular"},
        {Pango::Weight::MEDIUM, "Urbanist-Medium"},
        {Pango::Weight::SEMIBOLD, "Urbanist-SemiBold"},
        {Pango::Weight::BOLD, "Urbanist-Bold"},
        {Pango::Weight::ULTRABOLD, "Urbanist-Bold"},
        {Pango::Weight::HEAVY, "Urbanist-Bold"},
        {static_cast<Pango::Weight>(650), "Urbanist-Regular"},
        {static_cast<Pango::Weight>(550), "Urbanist-Regular"},
    };
    for (const auto& [weight, face] : cases) {
        EXPECT_EQ(BrandResources::fontFaceName(weight), face) << static_cast<int>(weight);
    }
}

// The family that text set in `description` is really drawn with.
std::string drawnFamily(const Pango::FontDescription& description) {
    Gtk::Label label("Quendra");
    // A description holds only the family asked for, and Pango quietly substitutes another when it
    // is missing. Loading the font and describing the result shows which family was really chosen.
    auto font = label.get_pango_context()->load_font(description);
    return font ? font->describe().get_family() : "";
}

TEST(BrandFontTest, BundledFacesAreRegisteredAndDrawn) {
    test::ensureGtk();
    if (!std::filesystem::exists("assets/fonts/Urbanist-Bold.ttf")) {
        GTEST_SKIP() << "the brand fonts were not fetched (scripts/setup.sh)";
    }
    const auto bold = BrandResources::font(14, Pango::Weight::BOLD);
    EXPECT_EQ(bold.get_family(), "Urbanist");
    EXPECT_EQ(bold.get_weight(), Pango::Weight::BOLD);
    // Pango sizes are in units of 1/1024, so 14 becomes 14336. Being absolute, it is measured in
    // device units and not in points.
    EXPECT_EQ(bold.get_size(), 14 * PANGO_SCALE);
    EXPECT_TRUE(bold.get_size_is_absolute());
    EXPECT_EQ(drawnFamily(bold), "Urbanist");
}

TEST(BrandFontTest, WithoutTheFontFilesTheSystemFontServes) {
    // The threadsafe style runs the test program afresh for the child instead of carrying on from
    // a fork, so the child does not inherit a GTK already started, or fonts already registered, by
    // earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto emptyFolder = std::filesystem::temp_directory_path() / "quendra-no-fonts";
    std::filesystem::create_directories(emptyFolder);
    // The child moves to the empty folder before starting GTK, so that no font file is found from
    // there. The fallback must still keep the requested weight and size. The result travels back
    // as the exit code, and _Exit leaves without running static destructors.
    EXPECT_EXIT(
        {
            std::filesystem::current_path(emptyFolder);
            test::ensureGtk();
            const auto medium = BrandResources::font(13, Pango::Weight::MEDIUM);
            const bool fellBack = medium.get_family() != "Urbanist" &&
                                  drawnFamily(medium) != "Urbanist" &&
                                  medium.get_weight() == Pango::Weight::MEDIUM &&
                                  medium.get_size() == 13 * PANGO_SCALE;
            std::_Exit(fellBack ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(BrandLogoTest, LogoForEachAppearanceIsFoundAndLoads) {
    test::ensureGtk();
    for (bool dark : {false, true}) {
        const auto path = BrandResources::logoPath(dark);
        ASSERT_TRUE(path.has_value());
        EXPECT_EQ(path->filename(), dark ? "logo-dark.svg" : "logo-light.svg");
        const auto texture = BrandResources::logoImage(dark);
        ASSERT_TRUE(texture);
        // Cross-multiplying checks the 240:78 shape in whole numbers at any scale: 480 by 156
        // passes, as 480 × 78 and 156 × 240 are both 37440.
        EXPECT_EQ(texture->get_width() * 78, texture->get_height() * 240);
    }
}

}  // namespace
}  // namespace quendra
