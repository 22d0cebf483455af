/*
 * Reuses one toast for every notice: present() fills the label, icon and buttons, fades the toast
 * in and starts a timer that ends in dismiss(). The close button calls dismiss() directly, and the
 * two file buttons call it after handing the file to the launcher. dismiss() fades the toast out,
 * and a second timer then hides the revealer. The two timers and the stored file carry over from
 * one notice to the next, so present() replaces the file and cancels both timers before it shows
 * anything.
 */
#include "app/widgets/download_toast_view.hpp"

#include "app/base/desktop_launcher.hpp"
#include "app/widgets/accessible_label.hpp"
#include "app/widgets/brand_resources.hpp"
#include "app/widgets/view_style_sheet.hpp"

namespace quendra {
namespace {

constexpr unsigned fadeInMilliseconds = 200;
// Used both as the length of the fade and as the delay before dismiss() hides the revealer; a
// shorter delay would cut the fade off.
constexpr unsigned fadeOutMilliseconds = 180;

// Rounded, bordered and shadowed over the page, in the brand's surfaces and tints; the
// palette behind the qd_ colours follows light and dark.
constexpr const char* toastStyle = R"(
.quendra-toast {
  background-color: @qd_card_background;
  color: @qd_primary_text;
  border: 1px solid @qd_card_border;
  border-radius: 16px;
  box-shadow: 0 4px 16px alpha(black, 0.16);
  padding: 9px 12px 9px 14px;
  margin: 18px;
}
.quendra-toast button.toast-close { color: @qd_secondary_text; }
.quendra-toast image.success { color: @qd_success_text; }
.quendra-toast image.info { color: @qd_note_teal; }
.quendra-toast image.error { color: @qd_error_text; }
)";

struct ToneStyle {
    const char* iconName;
    const char* cssClass;
};

ToneStyle styleOf(IconTone tone) {
    switch (tone) {
        case IconTone::success:
            return {"emblem-ok-symbolic", "success"};
        case IconTone::error:
            return {"dialog-warning-symbolic", "error"};
        case IconTone::info:
            // Leaves the switch for the return below, which also answers for a value outside the
            // enumeration.
            break;
    }
    return {"dialog-information-symbolic", "info"};
}

}  // namespace

DownloadToastView::DownloadToastView() {
    installViewStyleSheet(toastStyle);
    revealer_.set_transition_type(Gtk::RevealerTransitionType::CROSSFADE);
    revealer_.set_halign(Gtk::Align::END);
    revealer_.set_valign(Gtk::Align::END);
    revealer_.set_visible(false);
    revealer_.set_child(box_);
    box_.add_css_class("quendra-toast");
    box_.set_valign(Gtk::Align::CENTER);
    iconView_.set_pixel_size(16);
    BrandResources::setFont(label_, 13, Pango::Weight::MEDIUM);
    label_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label_.set_max_width_chars(34);
    revealButton_.set_size_request(108, 26);
    openButton_.set_size_request(60, 26);
    closeButton_.set_icon_name("window-close-symbolic");
    closeButton_.add_css_class("flat");
    closeButton_.add_css_class("toast-close");
    closeButton_.set_tooltip_text("Dismiss");
    setAccessibleLabel(closeButton_, "Dismiss");
    for (Gtk::Widget* child : std::initializer_list<Gtk::Widget*>{
             &iconView_, &label_, &revealButton_, &openButton_, &closeButton_}) {
        child->set_valign(Gtk::Align::CENTER);
        box_.append(*child);
    }
    revealButton_.signal_clicked().connect([this] { revealInFiles(); });
    openButton_.signal_clicked().connect([this] { openFile(); });
    closeButton_.signal_clicked().connect([this] { dismiss(); });
    // Gives the icon its first picture and class. The removal inside finds no class to take away
    // yet, which is harmless.
    applyTone(currentIconTone_);
}

DownloadToastView::~DownloadToastView() {
    // Both timers' callbacks capture `this`, so neither may fire once the toast is gone.
    hideTimer_.disconnect();
    fadeOutTimer_.disconnect();
}

void DownloadToastView::show(const std::filesystem::path& file) {
    present(DownloadNotice::saved(file));
}

void DownloadToastView::present(const DownloadNotice& notice) {
    fileURL_ = notice.file;
    label_.set_text(notice.text);
    revealButton_.set_visible(notice.file.has_value());
    openButton_.set_visible(notice.file.has_value());
    applyTone(notice.tone);

    // A fade-out still pending from the last notice would hide this one within 180 milliseconds,
    // and the old hide timer would cut its time short.
    hideTimer_.disconnect();
    fadeOutTimer_.disconnect();
    revealer_.set_transition_duration(fadeInMilliseconds);
    revealer_.set_visible(true);
    revealer_.set_reveal_child(true);
    // autoHideAfter counts seconds, so 2.5 becomes 2500 milliseconds. Returning false makes the
    // timer fire once.
    hideTimer_ = Glib::signal_timeout().connect(
        [this] {
            dismiss();
            return false;
        },
        static_cast<unsigned>(notice.autoHideAfter * 1000));
}

void DownloadToastView::dismiss() {
    // After a dismissal by button the hide timer would still be running and would start a second
    // fade-out.
    hideTimer_.disconnect();
    revealer_.set_transition_duration(fadeOutMilliseconds);
    revealer_.set_reveal_child(false);
    // Gone from the page once faded out, so it takes no clicks meant for the page.
    fadeOutTimer_.disconnect();
    fadeOutTimer_ = Glib::signal_timeout().connect(
        [this] {
            revealer_.set_visible(false);
            return false;
        },
        fadeOutMilliseconds);
}

void DownloadToastView::revealInFiles() {
    // The button is hidden for a notice without a file, but the method is public and can be called
    // then too; it does nothing.
    if (!fileURL_) return;
    DesktopLauncher::revealFile(*fileURL_);
    dismiss();
}

void DownloadToastView::openFile() {
    if (!fileURL_) return;
    DesktopLauncher::openFile(*fileURL_);
    dismiss();
}

void DownloadToastView::applyTone(IconTone tone) {
    // The old tone's class must go before currentIconTone_ is overwritten, or classes would pile
    // up and several colour rules would match the icon.
    iconView_.remove_css_class(styleOf(currentIconTone_).cssClass);
    currentIconTone_ = tone;
    iconView_.set_from_icon_name(styleOf(tone).iconName);
    iconView_.add_css_class(styleOf(tone).cssClass);
}

}  // namespace quendra
