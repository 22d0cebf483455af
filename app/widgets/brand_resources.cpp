/*
 * Supplies the brand's colours, fonts and logos and installs the application-wide style sheet. One
 * palette table feeds both the colour functions and the generated colour definitions, so drawn and
 * styled widgets agree. Fonts and logos are looked for in the resources directory and then under
 * the working directory, with the desktop font or an empty image as fallback. Bundled fonts must
 * be registered before a face is looked up, which font() sees to.
 */
#include "app/widgets/brand_resources.hpp"

#include <adwaita.h>
#include <fontconfig/fontconfig.h>
#include <gtkmm.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <map>

#include "app/widgets/brand_style_sheet.hpp"

namespace quendra::BrandResources {
namespace {

// A colour as 0xRRGGBB, with the opacity kept apart; leaving out alpha makes it opaque.
struct Swatch {
    std::uint32_t hex;
    double alpha = 1.0;
};

// One row of the palette. The table's size is written out, so adding a row means raising it;
// removing one without lowering it would leave a last row with a null styleName, which
// paletteStyleSheet would turn into a std::string.
struct NamedColor {
    const char* styleName;
    Swatch light;
    Swatch dark;
};

// The values are positions in the palette, so they must keep the order of its first rows. A row
// moved or inserted among them would still compile, but the functions below would return the wrong
// colours.
enum ColorIndex : std::size_t {
    kInputBorder,
    kErrorFill,
    kErrorText,
    kSuccessText,
    kNoteTeal,
    kNoticeWarnBorder,
    kNoticeWarnBackground,
    kNoticeWarnIcon,
    kNoticeErrorBackground,
};

// The nine named colours first (indexed above), then the shared surfaces of the
// overlays and the pill button's variants; the style sheet names them qd_<name>.
constexpr std::array<NamedColor, 19> palette{{
    {"input_border", {0xA19E95, 0.45}, {0xDEDDDB, 0.22}},
    {"error_fill", {0xCF5F47}, {0xFF867C}},
    {"error_text", {0x8D1900}, {0xFF867C}},
    {"success_text", {0x32825A}, {0x7BB661}},
    {"note_teal", {0x3D7A7B}, {0x5FA8A9}},
    {"notice_warn_border", {0xD8AF65}, {0xE2C97A, 0.60}},
    {"notice_warn_background", {0xF8F3EB}, {0xE2C97A, 0.15}},
    {"notice_warn_icon", {0x8F6924}, {0xE2C97A}},
    {"notice_error_background", {0xCF5F47, 0.10}, {0xFF867C, 0.18}},
    {"page_background", {0xF6F6F6}, {0x181818}},
    {"card_background", {0xFFFFFF}, {0x1C1C1C}},
    {"card_border", {0xE8E8E8}, {0xDEDDDB, 0.14}},
    {"primary_text", {0x1C1C1C}, {0xDEDDDB}},
    {"secondary_text", {0x555555}, {0xBBBBBB}},
    {"pill_primary_fill", {0x7A766C}, {0xA19E95}},
    {"pill_primary_text", {0xFFFFFF}, {0x1C1C1C}},
    {"pill_secondary_border", {0xA19E95}, {0xA19E95}},
    {"pill_secondary_text", {0x1C1C1C}, {0xDEDDDB}},
    {"progress", {0x7A766C}, {0x7A766C}},
}};

int channel(std::uint32_t hex, int shift) {
    // Shifts the wanted byte to the bottom and masks off the rest: for 0xCF5F47 a shift of 16
    // gives 207, 8 gives 95 and 0 gives 71.
    return static_cast<int>((hex >> shift) & 0xFF);
}

Gdk::RGBA rgba(const Swatch& swatch) {
    Gdk::RGBA color;
    color.set_rgba(channel(swatch.hex, 16) / 255.0, channel(swatch.hex, 8) / 255.0,
                   channel(swatch.hex, 0) / 255.0, swatch.alpha);
    return color;
}

Gdk::RGBA named(ColorIndex index, bool dark) {
    return rgba(dark ? palette[index].dark : palette[index].light);
}

struct BrandFace {
    const char* name;
    Pango::Weight weight;
};

// fontFaceName picks entries by position, so the order from regular to bold must stay.
constexpr std::array<BrandFace, 4> brandFaces{{
    {"Urbanist-Regular", Pango::Weight::NORMAL},
    {"Urbanist-Medium", Pango::Weight::MEDIUM},
    {"Urbanist-SemiBold", Pango::Weight::SEMIBOLD},
    {"Urbanist-Bold", Pango::Weight::BOLD},
}};

bool fontsRegistered = false;

bool faceAvailable(const std::string& postscriptName) {
    // Answers are kept for the whole run, including negative ones. A face asked for before its
    // file is registered would be reported missing from then on.
    static std::map<std::string, bool> known;
    if (auto found = known.find(postscriptName); found != known.end()) return found->second;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME,
                       reinterpret_cast<const FcChar8*>(postscriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    // A null configuration means fontconfig's current one, the same one registerFontsIn adds files
    // to.
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    const bool available = fonts && fonts->nfont > 0;
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return known[postscriptName] = available;
}

Pango::FontDescription systemFont() {
    Glib::ustring name = "Sans";
    // There are no settings without a display, and the generic "Sans" is used then.
    if (auto settings = Gtk::Settings::get_default()) {
        name = settings->property_gtk_font_name().get_value();
    }
    Pango::FontDescription description(name);
    // The size of the desktop font is dropped because the caller sets its own.
    description.unset_fields(Pango::FontMask::SIZE);
    return description;
}

std::optional<std::filesystem::path> existingFile(
    std::initializer_list<std::filesystem::path> candidates) {
    for (const auto& candidate : candidates) {
        std::error_code error;
        // The error_code form reports an unreadable path as absent instead of throwing, and the
        // search goes on to the next candidate.
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return std::nullopt;
}

void registerFontsIn(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that does not exist ends up here, which is normal, since not every place searched
    // has to be present.
    if (error) return;
    for (const auto& entry : entries) {
        std::string extension = entry.path().extension().string();
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (extension != ".ttf" || !entry.is_regular_file(error)) continue;
        FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(entry.path().c_str()));
    }
}

void reloadPalette(Gtk::CssProvider& provider) {
    // Loading replaces the provider's former contents, so the old colour definitions do not pile
    // up.
    provider.load_from_data(paletteStyleSheet(isDarkAppearance()));
}

}  // namespace

std::filesystem::path resourcesDirectory() {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the program's own path cannot be read, the folder is taken relative to the working
    // directory.
    if (error) return std::filesystem::path("assets");
    const auto beside = executable.parent_path() / "assets";
    // Installed, the program is in bin/ and its files under share/.
    const auto installed =
        executable.parent_path().parent_path() / "share" / "quendra-desktop" / "assets";
    // The folder beside the program wins if it exists. For a program in /usr/bin that is
    // /usr/bin/assets, then /usr/share/quendra-desktop/assets. When neither exists the first is
    // returned anyway, so callers still have to check for the files they want.
    return std::filesystem::exists(beside, error) || !std::filesystem::exists(installed, error)
               ? beside
               : installed;
}

bool isDarkAppearance() {
    return adw_style_manager_get_dark(adw_style_manager_get_default());
}

void registerBundledFonts() {
    if (fontsRegistered) return;
    // Set before the work, so the folders are read once per run even if no font was found.
    fontsRegistered = true;
    registerFontsIn(resourcesDirectory() / "fonts");
    registerFontsIn(std::filesystem::current_path() / "assets" / "fonts");
    // Text laid out from now on must see the faces just added.
    PangoFontMap* fontMap = pango_cairo_font_map_get_default();
    if (PANGO_IS_FC_FONT_MAP(fontMap)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(fontMap));
}

// Maps any weight to one of the four bundled faces: everything from bold upwards becomes Bold, and
// weights without a case of their own, such as light, become Regular.
std::string fontFaceName(Pango::Weight weight) {
    switch (weight) {
        case Pango::Weight::BOLD:
        case Pango::Weight::ULTRABOLD:
        case Pango::Weight::HEAVY:
        case Pango::Weight::ULTRAHEAVY:
            return brandFaces[3].name;
        case Pango::Weight::SEMIBOLD:
            return brandFaces[2].name;
        case Pango::Weight::MEDIUM:
            return brandFaces[1].name;
        default:
            return brandFaces[0].name;
    }
}

// Uses the brand face when fontconfig knows it and otherwise the desktop font at the requested
// weight. The size is in pixels in both cases.
Pango::FontDescription font(double size, Pango::Weight weight) {
    registerBundledFonts();
    const std::string faceName = fontFaceName(weight);
    Pango::FontDescription description = systemFont();
    description.set_weight(weight);
    if (faceAvailable(faceName)) {
        const auto face = std::find_if(brandFaces.begin(), brandFaces.end(),
                                       [&](const BrandFace& f) { return faceName == f.name; });
        // The weight is taken from the face and not from the request, so a request for ULTRABOLD
        // asks for BOLD, a weight the family has. The search always finds an entry, because
        // faceName came from the same table.
        description = Pango::FontDescription("Urbanist");
        description.set_weight(face->weight);
    }
    // Pango counts in units of 1/1024, so 14.5 becomes 14848. An absolute size is not scaled by
    // the font resolution, unlike one in points.
    description.set_absolute_size(size * PANGO_SCALE);
    return description;
}

Pango::AttrList fontAttributes(double size, Pango::Weight weight) {
    Pango::AttrList attributes;
    auto fontAttribute = Pango::Attribute::create_attr_font_desc(font(size, weight));
    attributes.insert(fontAttribute);
    return attributes;
}

std::optional<std::filesystem::path> logoPath(bool isDark) {
    const std::string fileName = isDark ? "logo-dark.svg" : "logo-light.svg";
    return existingFile(
        {resourcesDirectory() / fileName, std::filesystem::current_path() / "assets" / fileName});
}

// Gives an empty reference both when no file is found and when the file cannot be loaded, so
// callers must be ready for no image.
Glib::RefPtr<Gdk::Texture> logoImage(bool isDark) {
    const auto path = logoPath(isDark);
    if (!path) return {};
    try {
        return Gdk::Texture::create_from_file(Gio::File::create_for_path(path->string()));
    } catch (const Glib::Error&) {
        return {};
    }
}

// This and the eight functions after it read the same table as the style sheet, for code that
// needs a colour value. noticeWarnBorder(true), for example, is 0xE2C97A at an opacity of 0.60.
Gdk::RGBA inputBorder(bool dark) {
    return named(kInputBorder, dark);
}
Gdk::RGBA errorFill(bool dark) {
    return named(kErrorFill, dark);
}
Gdk::RGBA errorText(bool dark) {
    return named(kErrorText, dark);
}
Gdk::RGBA successText(bool dark) {
    return named(kSuccessText, dark);
}
Gdk::RGBA noteTeal(bool dark) {
    return named(kNoteTeal, dark);
}
Gdk::RGBA noticeWarnBorder(bool dark) {
    return named(kNoticeWarnBorder, dark);
}
Gdk::RGBA noticeWarnBackground(bool dark) {
    return named(kNoticeWarnBackground, dark);
}
Gdk::RGBA noticeWarnIcon(bool dark) {
    return named(kNoticeWarnIcon, dark);
}
Gdk::RGBA noticeErrorBackground(bool dark) {
    return named(kNoticeErrorBackground, dark);
}

// Writes one definition per palette row for the given appearance. The light input_border becomes
// "@define-color qd_input_border rgba(161,158,149,0.45);".
std::string paletteStyleSheet(bool dark) {
    std::string sheet;
    for (const auto& color : palette) {
        const Swatch& swatch = dark ? color.dark : color.light;
        // to_chars ignores the locale, which could otherwise write "0,45".
        char alpha[16];
        // to_chars writes no terminating null, so the end pointer is kept and the text is built
        // from the range. Two fixed decimals fit easily in the 16 characters.
        const auto end =
            std::to_chars(alpha, alpha + sizeof alpha, swatch.alpha, std::chars_format::fixed, 2)
                .ptr;
        sheet += "@define-color qd_" + std::string(color.styleName) + " rgba(" +
                 std::to_string(channel(swatch.hex, 16)) + "," +
                 std::to_string(channel(swatch.hex, 8)) + "," +
                 std::to_string(channel(swatch.hex, 0)) + "," + std::string(alpha, end) + ");\n";
    }
    return sheet;
}

void installStyleSheet() {
    static Glib::RefPtr<Gtk::CssProvider> colors;
    auto display = Gdk::Display::get_default();
    // The provider doubles as the mark that the sheet is installed. Without a display nothing is
    // stored, so a later call can still do the work.
    if (colors || !display) return;
    colors = Gtk::CssProvider::create();
    reloadPalette(*colors);
    // The rules have a provider of their own, so an appearance change reloads just the colour
    // definitions they refer to.
    auto rules = Gtk::CssProvider::create();
    rules->load_from_data(std::string(brandStyleSheet));
    Gtk::StyleContext::add_provider_for_display(display, colors,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    Gtk::StyleContext::add_provider_for_display(display, rules,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_signal_connect(adw_style_manager_get_default(), "notify::dark",
                     G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { reloadPalette(*colors); }),
                     nullptr);
}

}  // namespace quendra::BrandResources
