#pragma once

#include <adwaita.h>
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/browser_window_delegate.hpp"
#include "app/page_bridge.hpp"
#include "app/quick_sign_in_offer_banner_view.hpp"
#include "app/touch_id_lock_overlay_view.hpp"
#include "app/web_engine_view.hpp"
#include "app/web_view_configuration.hpp"
#include "core/app_settings.hpp"
#include "core/biometry_kind.hpp"
#include "core/url.hpp"

namespace quendra {

class TabGroupWindow;

// One browser window: a tab of a tab group, or a small pop-up window of its own. It
// owns its web view, toolbar row and overlays; the application controller keeps it
// alive until it closes.
class BrowserWindowController : public std::enable_shared_from_this<BrowserWindowController> {
  public:
    struct Options {
        std::optional<Url> url;
        WebViewConfiguration configuration;
        bool isPrimaryWindow = false;
        bool isPopupWindow = false;
        std::optional<PopupSize> popupSize;
        bool showSplash = false;
    };

    BrowserWindowController(Options options, AppSettings& settings);
    ~BrowserWindowController();
    BrowserWindowController(const BrowserWindowController&) = delete;
    BrowserWindowController& operator=(const BrowserWindowController&) = delete;

    void setDelegate(std::weak_ptr<BrowserWindowDelegate> delegate) {
        delegate_ = std::move(delegate);
    }

    // Places the window: as a page of `group` after `after`, or, for a pop-up, in a
    // window of its own.
    void attachToGroup(TabGroupWindow& group, BrowserWindowController* after, bool select);
    void presentPopup(Gtk::Application& application);
    // The platform window showing this controller, if it has one.
    Gtk::Window* window() const;
    TabGroupWindow* tabGroup() const { return group_; }
    // Shows and focuses the window, selecting this tab.
    void present();
    void close();
    // Called once when the window or tab is closing; tells the delegate.
    void windowWillClose();
    // True when this controller is what the user is looking at in the active window.
    bool isKey() const;

    bool isPrimaryWindow() const { return isPrimaryWindow_; }
    bool isPopupWindow() const { return isPopupWindow_; }
    WebEngineView& webView() { return *webView_; }
    Gtk::Widget& rootWidget() { return root_; }
    std::optional<Url> currentURL() const;

    void navigateToAppPath(const std::string& path);
    void reloadPage(bool bypassCache);
    void retryLoad();
    void goBack();
    void goForward();
    void setToolbarVisible(bool visible);

    // Session lock and Quick Sign-In, driven by the application controller.
    void setLocked(bool locked, BiometryKind biometry, const std::optional<std::string>& userName,
                   const std::optional<std::string>& userEmail, bool animated);
    bool isLockOverlayShown() const { return lockOverlay_.get_visible(); }
    TouchIDLockOverlayView& lockOverlay() { return lockOverlay_; }
    void showQuickSignInOffer(BiometryKind biometry, bool isUpdate, const std::string& email);
    void hideQuickSignInOffer();
    bool isQuickSignInOfferShown() const { return offerRevealer_.get_reveal_child(); }
    QuickSignInOfferBannerView& offerBanner() { return offerBanner_; }
    void setQuickSignInButton(bool visible, BiometryKind biometry);
    bool isQuickSignInButtonVisible() const { return isQuickSignInButtonVisible_; }
    // Absent in windows without a toolbar.
    Gtk::Button* quickSignInButton() { return isPopupWindow_ ? nullptr : &quickSignInButton_; }
    // Fills the web application's login form; `completion` runs once, on the main thread,
    // with whether the page filled it.
    void executeQuickSignInFill(const std::string& email, const std::string& password,
                                std::function<void(bool filled)> completion);

    // A short message in the window's toast, hidden again after 5 seconds.
    enum class ToastTone { success, info, error };
    void showToast(const std::string& message, ToastTone tone);
    // The message on screen, if any.
    std::optional<std::string> toastMessage() const;

  private:
    void setupToolbar();
    void setupLayout();
    void setupObservers();
    void load(const Url& url);
    void updateNavigationButtons();
    void updateLoadingState();
    void updateProgress(double progress);
    void updateTitle();
    void setupPageBridge();
    void runLockFade(double from, double to, guint milliseconds);
    // Runs `report` on the delegate, if it is still there.
    void tellDelegate(const std::function<void(BrowserWindowDelegate&)>& report);

    const bool isPrimaryWindow_;
    const bool isPopupWindow_;
    const std::optional<PopupSize> popupSize_;
    AppSettings& settings_;
    std::weak_ptr<BrowserWindowDelegate> delegate_;
    const std::shared_ptr<WebEngineView> webView_;

    Gtk::Box root_{Gtk::Orientation::VERTICAL};
    Gtk::Box toolbar_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Button backButton_;
    Gtk::Button forwardButton_;
    Gtk::Button reloadButton_;
    Gtk::Button quickSignInButton_;
    Gtk::Button lockToolbarButton_;
    Gtk::Button settingsButton_;
    Gtk::Overlay lockLayer_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL};
    Gtk::Revealer offerRevealer_;
    QuickSignInOfferBannerView offerBanner_;
    Gtk::Overlay overlay_;
    Gtk::ProgressBar progressBar_;
    TouchIDLockOverlayView lockOverlay_;
    AdwToastOverlay* toastOverlay_ = nullptr;
    AdwToast* toast_ = nullptr;
    AdwAnimation* lockFade_ = nullptr;
    std::shared_ptr<PageBridge> pageBridge_;
    bool isQuickSignInButtonVisible_ = false;

    TabGroupWindow* group_ = nullptr;
    std::unique_ptr<Gtk::Window> popupWindow_;
    bool hasCompletedInitialLoad_ = false;
    bool closed_ = false;
};

}  // namespace quendra
