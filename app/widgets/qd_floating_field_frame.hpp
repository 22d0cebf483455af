#pragma once

#include <gtkmm.h>

#include <string>

#include "app/widgets/appearance_observer.hpp"
#include "core/widgets/floating_label_style.hpp"

typedef struct _AdwAnimation AdwAnimation;

namespace quendra {

// The look the floating form fields share: a rounded box starting 7 points below the top
// of the 50-point field, and the field's label on a small plate that either rests inside
// the box or floats onto its border, interrupting it.
class QDFloatingFieldFrame : public Gtk::Overlay {
  public:
    static constexpr int fieldHeight = 50;
    static constexpr int boxTop = 7;

    explicit QDFloatingFieldFrame(const std::string& label);
    ~QDFloatingFieldFrame() override;
    QDFloatingFieldFrame(const QDFloatingFieldFrame&) = delete;
    QDFloatingFieldFrame& operator=(const QDFloatingFieldFrame&) = delete;

    // Where the owner puts its content.
    Gtk::Box& boxView() { return boxView_; }
    // Moves the plate to the style's place, over 0.14 seconds when `animated`.
    void applyLabelStyle(const FloatingLabelStyle& style, bool animated);
    // The accent border, 1.5 points wide, of a field being edited or an open list.
    void setHighlighted(bool highlighted);

    Glib::ustring labelText() const { return floatingLabel_.get_text(); }
    bool labelFloats() const { return style_.floats; }
    // The plate's top as currently laid out (mid-animation too).
    double plateTop() const { return labelBackdrop_.get_margin_top(); }

  private:
    void setPlateTop(double top);

    Gtk::Box boxView_;
    Gtk::Box labelBackdrop_;
    Gtk::Label floatingLabel_;
    FloatingLabelStyle style_;
    AdwAnimation* animation_ = nullptr;
    AppearanceObserver appearance_;
};

}  // namespace quendra
