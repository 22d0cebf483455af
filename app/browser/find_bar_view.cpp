/*
 * Builds a row of search field, step buttons and Done button, and turns typing, clicks and keys
 * into two callbacks. Edits, steps and Return all meet in search(), which hands the field's
 * current text and a direction to onSearch; Escape and Done meet in close(). The bar keeps no
 * search state of its own, so its owner does the searching and decides what an empty query means.
 */
#include "app/browser/find_bar_view.hpp"

#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/icon_names.hpp"

namespace quendra {
namespace {

void setUpStepButton(Gtk::Button& button, const char* symbolName, const char* description) {
    button.set_icon_name(IconNames::themeIconName(symbolName).value_or(""));
    button.set_has_frame(false);
    button.add_css_class("qd-find-step");
    button.set_tooltip_text(description);
    button.set_size_request(24, -1);
    setAccessibleLabel(button, description);
}

}  // namespace

FindBarView::FindBarView() : Gtk::Box(Gtk::Orientation::HORIZONTAL, 6) {
    add_css_class("qd-find-bar");
    set_valign(Gtk::Align::START);
    set_halign(Gtk::Align::END);

    searchField_.set_placeholder_text("Find on page\u2026");
    searchField_.set_size_request(210, -1);
    searchField_.set_valign(Gtk::Align::CENTER);
    BrandResources::setFont(searchField_, 13, Pango::Weight::NORMAL);
    searchField_.signal_changed().connect([this] { search(false); });

    // Return and Escape belong to the bar, before the field acts on them itself.
    auto keys = Gtk::EventControllerKey::create();
    // Capture runs on the way down to the focused widget, so handleKey sees a key before the
    // entry's inner text widget can consume it.
    keys->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
    keys->signal_key_pressed().connect(
        [this](guint keyval, guint, Gdk::ModifierType state) { return handleKey(keyval, state); },
        false);
    searchField_.add_controller(keys);

    setUpStepButton(prevButton_, "chevron.up", "Previous");
    prevButton_.signal_clicked().connect([this] { search(true); });
    setUpStepButton(nextButton_, "chevron.down", "Next");
    nextButton_.signal_clicked().connect([this] { search(false); });
    doneButton_.set_size_request(60, 26);
    doneButton_.set_valign(Gtk::Align::CENTER);
    doneButton_.signal_clicked().connect([this] { close(); });

    append(searchField_);
    append(prevButton_);
    append(nextButton_);
    append(doneButton_);
}

// The bar is made visible first because a hidden widget cannot take the focus. The end position -1
// selects up to the last character, so typing replaces the previous query.
void FindBarView::present() {
    set_visible(true);
    searchField_.grab_focus();
    searchField_.select_region(0, -1);
}

void FindBarView::search(bool backwards) {
    if (onSearch) onSearch(searchField_.get_text(), backwards);
}

// The bar is already hidden when onClose runs, so the owner can move the focus elsewhere.
void FindBarView::close() {
    set_visible(false);
    if (onClose) onClose();
}

bool FindBarView::handleKey(guint keyval, Gdk::ModifierType state) {
    switch (keyval) {
        case GDK_KEY_Return:
        case GDK_KEY_KP_Enter:
        case GDK_KEY_ISO_Enter:
            // Masking out the other modifiers keeps Shift+Return a backward search even with Ctrl
            // or Caps Lock on.
            search((state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType::SHIFT_MASK);
            return true;
        case GDK_KEY_Escape:
            close();
            return true;
        default:
            // False lets the key travel on to the field, so ordinary typing still works.
            return false;
    }
}

}  // namespace quendra
