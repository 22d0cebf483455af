/*
 * Connects one callback to the style manager's dark property for as long as the observer lives.
 */
#include "app/widgets/appearance_observer.hpp"

#include <adwaita.h>

namespace quendra {
namespace {

void handleDarkChanged(AdwStyleManager* manager, GParamSpec*, gpointer data) {
    auto* observer = static_cast<AppearanceObserver*>(data);
    // Runs on changes alone, so an owner must apply the appearance it starts with itself, using
    // isDark.
    if (observer->onChanged) observer->onChanged(adw_style_manager_get_dark(manager));
}

}  // namespace

AppearanceObserver::AppearanceObserver() {
    handler_ = g_signal_connect(adw_style_manager_get_default(), "notify::dark",
                                G_CALLBACK(handleDarkChanged), this);
}

AppearanceObserver::~AppearanceObserver() {
    // The handler was given a bare pointer to this object, so it must go before the object does.
    g_signal_handler_disconnect(adw_style_manager_get_default(), handler_);
}

bool AppearanceObserver::isDark() {
    return adw_style_manager_get_dark(adw_style_manager_get_default());
}

}  // namespace quendra
