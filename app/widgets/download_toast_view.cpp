#include "app/widgets/download_toast_view.hpp"

#include "app/base/desktop_launcher.hpp"
#include "app/widgets/accessible_label.hpp"

namespace quendra {
namespace {

constexpr unsigned fadeInMilliseconds = 200;
constexpr unsigned fadeOutMilliseconds = 180;

// Rounded, bordered and shadowed over the page; the colours follow light and dark.
constexpr const char* toastStyle = R"(
.quendra-toast {
  background-color: @window_bg_color;
  color: @window_fg_color;
  border: 1px solid alpha(@borders, 0.9);
  border-radius: 16px;
  box-shadow: 0 4px 16px alpha(black, 0.16);
  padding: 9px 12px 9px 14px;
  margin: 18px;
}
.quendra-toast label.toast-text { font-size: 13px; font-weight: 500; }
.quendra-toast button.toast-action { min-height: 26px; font-size: 11.5px; border-radius: 13px; }
.quendra-toast image.success { color: @success_color; }
.quendra-toast image.info { color: @accent_color; }
.quendra-toast image.error { color: @error_color; }
)";

void installStyle() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    auto provider = Gtk::CssProvider::create();
    provider->load_from_data(toastStyle);
    Gtk::StyleContext::add_provider_for_display(Gdk::Display::get_default(), provider,
                                                GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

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
            break;
    }
    return {"dialog-information-symbolic", "info"};
}

}  // namespace

DownloadToastView::DownloadToastView() {
    installStyle();
    revealer_.set_transition_type(Gtk::RevealerTransitionType::CROSSFADE);
    revealer_.set_halign(Gtk::Align::END);
    revealer_.set_valign(Gtk::Align::END);
    revealer_.set_visible(false);
    revealer_.set_child(box_);
    box_.add_css_class("quendra-toast");
    box_.set_valign(Gtk::Align::CENTER);
    iconView_.set_pixel_size(16);
    label_.add_css_class("toast-text");
    label_.set_ellipsize(Pango::EllipsizeMode::MIDDLE);
    label_.set_max_width_chars(34);
    revealButton_.add_css_class("toast-action");
    revealButton_.set_size_request(108, 26);
    openButton_.add_css_class("toast-action");
    openButton_.add_css_class("suggested-action");
    openButton_.set_size_request(60, 26);
    closeButton_.set_icon_name("window-close-symbolic");
    closeButton_.add_css_class("flat");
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
    applyTone(currentIconTone_);
}

DownloadToastView::~DownloadToastView() {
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

    hideTimer_.disconnect();
    fadeOutTimer_.disconnect();
    revealer_.set_transition_duration(fadeInMilliseconds);
    revealer_.set_visible(true);
    revealer_.set_reveal_child(true);
    hideTimer_ = Glib::signal_timeout().connect(
        [this] {
            dismiss();
            return false;
        },
        static_cast<unsigned>(notice.autoHideAfter * 1000));
}

void DownloadToastView::dismiss() {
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
    iconView_.remove_css_class(styleOf(currentIconTone_).cssClass);
    currentIconTone_ = tone;
    iconView_.set_from_icon_name(styleOf(tone).iconName);
    iconView_.add_css_class(styleOf(tone).cssClass);
}

}  // namespace quendra
