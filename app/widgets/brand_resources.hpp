#pragma once

#include <gdkmm/rgba.h>
#include <gdkmm/texture.h>
#include <pangomm/attrlist.h>
#include <pangomm/fontdescription.h>

#include <filesystem>
#include <optional>
#include <string>

namespace quendra {

// What makes the application's own views look like the product: the brand typeface,
// the light and dark logo, the named colours and the style sheet that carries them.
// Views take their colours from the style sheet's classes, so a switch between light
// and dark re-colours every view at once.
namespace BrandResources {

// Where the files that ship with the executable live: "assets" next to it, or, once
// installed, share/quendra-desktop/assets beside its bin folder.
std::filesystem::path resourcesDirectory();

// True when the desktop's style manager currently draws dark.
bool isDarkAppearance();

// Registers, once per process, every .ttf file directly inside the resources' "fonts"
// folder and then "assets/fonts" under the current directory. Missing folders and
// files the font library refuses are skipped.
void registerBundledFonts();

// The brand face for a weight ("Urbanist-Bold", ...); weights between the named steps
// get the regular face.
std::string fontFaceName(Pango::Weight weight);
// The brand face at `size` pixels, or the system font of that size and weight when
// the brand face is not available.
Pango::FontDescription font(double size, Pango::Weight weight);
// Text attributes that set a label's or an entry's text in font(size, weight).
Pango::AttrList fontAttributes(double size, Pango::Weight weight);
template <typename TextWidget>
void setFont(TextWidget& widget, double size, Pango::Weight weight) {
    auto attributes = fontAttributes(size, weight);
    widget.set_attributes(attributes);
}

// The logo file for the appearance from the resources, else "assets/" under the
// current directory; none when neither exists.
std::optional<std::filesystem::path> logoPath(bool isDark);
Glib::RefPtr<Gdk::Texture> logoImage(bool isDark);

Gdk::RGBA inputBorder(bool dark);
Gdk::RGBA errorFill(bool dark);
Gdk::RGBA errorText(bool dark);
Gdk::RGBA successText(bool dark);
Gdk::RGBA noteTeal(bool dark);
Gdk::RGBA noticeWarnBorder(bool dark);
Gdk::RGBA noticeWarnBackground(bool dark);
Gdk::RGBA noticeWarnIcon(bool dark);
Gdk::RGBA noticeErrorBackground(bool dark);

// The colour definitions of the style sheet for one appearance ("@define-color ...").
std::string paletteStyleSheet(bool dark);
// Installs the application's style sheet on the default display and keeps its colours
// in step with the style manager. Call once after the display is open.
void installStyleSheet();

}  // namespace BrandResources
}  // namespace quendra
