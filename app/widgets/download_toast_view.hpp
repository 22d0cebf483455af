#pragma once

#include <gtkmm.h>

#include <filesystem>
#include <optional>

#include "app/widgets/qd_pill_button.hpp"
#include "core/widgets/download_notice.hpp"

namespace quendra {

// The window's small toast: names a saved file and offers to show it in the file manager
// or open it; also carries short confirmations and errors. Hides itself after a while.
class DownloadToastView {
  public:
    DownloadToastView();
    DownloadToastView(const DownloadToastView&) = delete;
    DownloadToastView& operator=(const DownloadToastView&) = delete;
    ~DownloadToastView();

    Gtk::Widget& widget() { return revealer_; }

    // Announces a saved file.
    void show(const std::filesystem::path& file);
    // Shows the notice, replacing one already shown and restarting its timer.
    void present(const DownloadNotice& notice);
    void dismiss();
    void revealInFiles();
    void openFile();

    bool isPresented() const { return revealer_.get_reveal_child(); }
    Glib::ustring text() const { return label_.get_text(); }
    bool offersFileButtons() const { return revealButton_.get_visible(); }

  private:
    void applyTone(IconTone tone);

    Gtk::Revealer revealer_;
    Gtk::Box box_{Gtk::Orientation::HORIZONTAL, 8};
    Gtk::Image iconView_;
    Gtk::Label label_;
    QDPillButton revealButton_{"Show in Files", QDPillButton::Variant::secondary, std::nullopt,
                               11.5};
    QDPillButton openButton_{"Open", QDPillButton::Variant::primary, std::nullopt, 11.5};
    Gtk::Button closeButton_;
    std::optional<std::filesystem::path> fileURL_;
    sigc::connection hideTimer_;
    sigc::connection fadeOutTimer_;
    IconTone currentIconTone_ = IconTone::success;
};

}  // namespace quendra
