#pragma once

#include <gtkmm.h>

#include <optional>
#include <string>

namespace quendra {

// The capsule-shaped button of every prominent action in the application's own views.
// Its colours come from the style sheet's variant class, so it re-colours itself when
// the appearance switches.
class QDPillButton : public Gtk::Button {
  public:
    enum class Variant { primary, secondary, danger };

    QDPillButton(Glib::ustring labelText, Variant variant,
                 std::optional<std::string> symbolName = std::nullopt, double fontSize = 13);

    Variant variant() const { return variant_; }
    double fontSize() const { return fontSize_; }
    bool showsIcon() const { return icon_.get_visible(); }
    Glib::ustring titleText() const { return title_.get_text(); }

    // Call after changing either field; the button does not restyle itself on its own.
    void applyStyle();

    Glib::ustring labelText;
    // A design icon name ("arrow.clockwise"), shown before the title when the icon
    // theme has it.
    std::optional<std::string> symbolName;

  private:
    const Variant variant_;
    const double fontSize_;
    Gtk::Box content_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Image icon_;
    Gtk::Label title_;
};

}  // namespace quendra
