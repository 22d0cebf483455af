/*
 * Shows a logo, a spinner and a line of text, and keeps the logo matched to the light or dark
 * appearance. fadeOutAndRemove starts a timed opacity animation whose end calls finishFade, which
 * takes the view out of its overlay. Both the style manager and the animation hold a raw pointer
 * to the view, so the destructor disconnects from them.
 */
#include "app/browser/splash_overlay_view.hpp"

#include "app/widgets/brand_resources.hpp"
#include "core/configuration/app_config.hpp"

namespace quendra {

SplashOverlayView::SplashOverlayView() : Gtk::Box(Gtk::Orientation::VERTICAL) {
    add_css_class("qd-page");
    set_hexpand(true);
    set_vexpand(true);

    // Lets the picture be drawn smaller than the image's own size, so a large logo does not force
    // the layout wider.
    logoView_.set_can_shrink(true);
    logoView_.set_keep_aspect_ratio(true);
    logoView_.set_size_request(240, 78);
    logoView_.set_margin_bottom(24);
    spinner_.set_size_request(32, 32);
    spinner_.set_margin_bottom(10);
    spinner_.start();
    subtitleLabel_.set_text("Connecting to " + std::string(AppConfig::appName) + "\u2026");
    subtitleLabel_.set_justify(Gtk::Justification::CENTER);
    subtitleLabel_.add_css_class("qd-secondary-text");
    BrandResources::setFont(subtitleLabel_, 14, Pango::Weight::MEDIUM);

    stack_.append(logoView_);
    stack_.append(spinner_);
    stack_.append(subtitleLabel_);
    stack_.set_halign(Gtk::Align::CENTER);
    stack_.set_valign(Gtk::Align::CENTER);
    stack_.set_vexpand(true);
    // Raised 16 above the centre.
    stack_.set_margin_bottom(32);
    append(stack_);

    // Called once by hand because the notification below comes only when the appearance changes.
    showLogoForAppearance();
    g_signal_connect_swapped(
        adw_style_manager_get_default(), "notify::dark",
        G_CALLBACK(+[](SplashOverlayView* self) { self->showLogoForAppearance(); }), this);
}

SplashOverlayView::~SplashOverlayView() {
    // The style manager is shared by the whole application and outlives this view; a handler left
    // connected would call into a destroyed object.
    g_signal_handlers_disconnect_by_data(adw_style_manager_get_default(), this);
    if (fade_) {
        g_signal_handlers_disconnect_by_data(fade_, this);
        g_object_unref(fade_);
    }
}

void SplashOverlayView::showLogoForAppearance() {
    logoView_.set_paintable(BrandResources::logoImage(BrandResources::isDarkAppearance()));
}

void SplashOverlayView::fadeOutAndRemove() {
    // fade_ also marks that the fade has begun. It is never cleared, so a second call does
    // nothing.
    if (fade_) return;
    // The page is ready: clicks during the fade are meant for it.
    set_can_target(false);
    AdwAnimationTarget* target = adw_callback_animation_target_new(
        +[](double value, gpointer self) {
            static_cast<SplashOverlayView*>(self)->set_opacity(value);
        },
        this, nullptr);
    // Opacity runs from 1 to 0 in 240 ms, fastest at the start: after 120 ms the cubic ease has
    // covered 1 - 0.5^3 = 0.875 of the way, leaving an opacity of 0.125.
    fade_ = adw_timed_animation_new(GTK_WIDGET(gobj()), 1.0, 0.0, 240, target);
    adw_timed_animation_set_easing(ADW_TIMED_ANIMATION(fade_), ADW_EASE_OUT_CUBIC);
    g_signal_connect_swapped(
        fade_, "done", G_CALLBACK(+[](SplashOverlayView* self) { self->finishFade(); }), this);
    // Must stay last, after "done" is connected: with animations turned off the fade ends at once,
    // and finishFade may destroy this view before the call returns.
    adw_animation_play(fade_);
}

void SplashOverlayView::finishFade() {
    spinner_.stop();
    set_visible(false);
    // Leaving the overlay drops the last reference; nothing may touch this view after.
    if (auto* overlay = dynamic_cast<Gtk::Overlay*>(get_parent())) overlay->remove_overlay(*this);
}

}  // namespace quendra
