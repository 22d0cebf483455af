#pragma once

#include <adwaita.h>
#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/browser/browser_window_delegate.hpp"
#include "app/browser/download_manager.hpp"
#include "app/browser/find_bar_view.hpp"
#include "app/browser/offline_overlay_view.hpp"
#include "app/browser/page_bridge.hpp"
#include "app/browser/web_engine_view.hpp"
#include "app/browser/web_view_delegate.hpp"
#include "app/meeting/collapsed_meeting_pill_view.hpp"
#include "app/meeting/meeting_drawer_view.hpp"
#include "app/security/quick_sign_in_offer_banner_view.hpp"
#include "app/security/touch_id_lock_overlay_view.hpp"
#include "app/updates/mandatory_update_overlay_view.hpp"
#include "app/widgets/download_toast_view.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "core/base/url.hpp"
#include "core/browser/pane_cycle.hpp"
#include "core/configuration/app_settings.hpp"
#include "core/meeting/desktop_api_error.hpp"
#include "core/meeting/desktop_lookup_option.hpp"
#include "core/meeting/desktop_meeting_upload_result.hpp"
#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "core/meeting/meeting_session_record.hpp"
#include "core/meeting/meeting_toolbar_button_presentation.hpp"
#include "core/security/biometry_kind.hpp"
#include "core/updates/desktop_update_manifest.hpp"

namespace quendra {

class SplashOverlayView;
class TabGroupWindow;

// One browser window: a tab of a tab group, or a small pop-up window of its own. It
// owns its web view, toolbar row and overlays; the application controller keeps it
// alive until it closes.
class BrowserWindowController : public std::enable_shared_from_this<BrowserWindowController> {
  public:
    struct Options {
        std::optional<Url> url;
        std::shared_ptr<WebEngineView> webView;
        bool isPrimaryWindow = false;
        bool isPopupWindow = false;
        std::optional<PopupSize> popupSize;
        bool showSplash = false;
    };

    using UploadOutcome = std::variant<DesktopMeetingUploadResult, DesktopApiError>;

    static constexpr int meetingDrawerWidth = 380;
    static constexpr unsigned meetingDrawerOpeningMilliseconds = 220;
    static constexpr unsigned meetingDrawerClosingMilliseconds = 180;
    static constexpr int meetingPillInset = 18;
    static constexpr unsigned progressFadeMilliseconds = 250;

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
    // Moves this tab into another group's window.
    void moveToGroup(TabGroupWindow& group);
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
    WebViewDelegate& webViewDelegate() { return webViewDelegate_; }
    DownloadManager& downloadManager() { return *downloadManager_; }
    DownloadToastView& downloadToast() { return downloadToast_; }
    Gtk::Widget& rootWidget() { return root_; }
    // Back, forward, reload, sign-in, meeting, lock and settings; a pop-up has none. In a tab
    // group it is the window's title bar, else the top of the root widget.
    Gtk::Widget* toolbar() { return isPopupWindow_ ? nullptr : &toolbar_; }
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

    // The web application's API through this window's signed-in page. Each completion runs
    // once, from the main loop and never inside the call, or never when the page never
    // answers (for instance because the window went first). A failed lookup is an empty list.
    void fetchClientGroups(std::function<void(std::vector<DesktopClientGroupOption>)> completion);
    void fetchFileNoteTemplates(
        std::function<void(std::vector<DesktopFileNoteTemplateOption>)> completion);
    void uploadDesktopMeeting(const MeetingSessionRecord& record,
                              const std::optional<std::string>& groupId,
                              const std::optional<std::string>& templateId, bool consentConfirmed,
                              std::function<void(UploadOutcome)> completion);

    // The meeting workspace of this window: its drawer at the right edge, the pill over the
    // page while the drawer is closed, and the toolbar's meeting button.
    MeetingDrawerView& meetingDrawer() { return meetingDrawer_; }
    CollapsedMeetingPillView& collapsedMeetingPill() { return collapsedMeetingPill_; }
    bool isMeetingDrawerOpen() const { return isMeetingDrawerOpen_; }
    bool isMeetingToolbarVisible() const { return isMeetingToolbarVisible_; }
    // Absent in windows without a toolbar.
    Gtk::Button* meetingToolbarButton() {
        return isPopupWindow_ ? nullptr : &meetingToolbarButton_;
    }
    // Drawer and pill buttons drive the application's one recorder, held weakly.
    void wireMeetingCallbacks(std::weak_ptr<MeetingRecorderCoordinator> coordinator);
    // Drawer, pill and toolbar button from the recorder's state now.
    void updateMeetingUI(const MeetingRecorderCoordinator& coordinator);
    // Does nothing in a pop-up. Closing leaves the pill to the next update when
    // `showPillIfActive`, else hides it at once.
    void setMeetingDrawerOpen(bool open, bool showPillIfActive);
    void setMeetingToolbarVisible(bool visible);

    // Moves the focus to the next or previous of the window's panes shown now: toolbar, row
    // of tabs, offer banner, page (or what covers it), find bar, toast and notepad.
    void focusAdjacentPane(PaneCycle::Direction direction);

    void showFindBar();
    void performFind(const std::string& query, bool backwards);
    void printCurrentPage();
    void copyCurrentURL();
    void openCurrentURLInBrowser();
    void zoomIn();
    void zoomOut();
    void resetZoom();
    double zoomLevel() const { return webView_->zoomLevel(); }

    void showOfflineView();
    void hideOfflineView();
    bool isShowingOfflineView() const { return offlineView_.get_visible(); }
    bool isShowingSplash() const { return splashView_ != nullptr; }
    void dismissSplashIfNeeded();

    // A manifest puts the mandatory update screen over everything in the window, lock
    // screen included, with the two actions its buttons run; none takes it away.
    void setMandatoryUpdate(const std::optional<DesktopUpdateManifest>& manifest,
                            std::function<void()> onUpdateNow,
                            std::function<void()> onManualDownload);
    bool isShowingMandatoryUpdate() const { return mandatoryUpdateView_.get_visible(); }
    MandatoryUpdateOverlayView& mandatoryUpdateView() { return mandatoryUpdateView_; }

  private:
    void setupToolbar();
    void setupLayout(bool showSplash);
    void setupObservers();
    void setupWebViewDelegate();
    void setupDownloadCallbacks();
    void clearPageSelection();
    void load(const Url& url);
    void updateNavigationButtons();
    void updateLoadingState();
    void updateProgress(double progress);
    void fadeOutProgressBar();
    void updateTitle();
    void setupPageBridge();
    void setupMeetingWorkspace();
    void applyMeetingToolbarButton(const MeetingRecorderState& state, double elapsedSeconds);
    void runLockFade(double from, double to, guint milliseconds);
    void applyCoverSensitivity();
    // What focusAdjacentPane cycles through, in the order the eye meets them.
    std::vector<Gtk::Widget*> shownPanes();
    // Runs `report` on the delegate, if it is still there.
    void tellDelegate(const std::function<void(BrowserWindowDelegate&)>& report);

    const bool isPrimaryWindow_;
    const bool isPopupWindow_;
    const std::optional<PopupSize> popupSize_;
    AppSettings& settings_;
    std::weak_ptr<BrowserWindowDelegate> delegate_;
    const std::shared_ptr<WebEngineView> webView_;
    WebViewDelegate webViewDelegate_;
    const std::shared_ptr<DownloadManager> downloadManager_ = std::make_shared<DownloadManager>();

    Gtk::Box root_{Gtk::Orientation::VERTICAL};
    Gtk::Box toolbar_{Gtk::Orientation::HORIZONTAL, 6};
    Gtk::Box navSegment_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Button backButton_;
    Gtk::Button forwardButton_;
    Gtk::Button reloadButton_;
    // Named by setQuickSignInButton, after what the user check will ask for.
    QDPillButton quickSignInButton_{{}, QDPillButton::Variant::primary, "touchid", 12};
    Gtk::Button meetingToolbarButton_;
    Gtk::Box meetingToolbarContent_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Image meetingToolbarIcon_;
    Gtk::Label meetingToolbarTitle_;
    Glib::RefPtr<Gtk::CssProvider> meetingToolbarTint_ = Gtk::CssProvider::create();
    std::optional<MeetingToolbarButtonPresentation> shownMeetingToolbarLook_;
    bool isMeetingToolbarVisible_ = false;
    Gtk::Button lockToolbarButton_;
    Gtk::Button settingsButton_;
    Gtk::Overlay lockLayer_;
    Gtk::Box content_{Gtk::Orientation::VERTICAL};
    Gtk::Revealer offerRevealer_;
    QuickSignInOfferBannerView offerBanner_;
    Gtk::Overlay overlay_;
    // The page and the meeting drawer side by side; the page's own overlay carries what
    // sits on the page (pill, progress, find bar, toast), the outer one what covers both.
    Gtk::Box pageAndDrawer_{Gtk::Orientation::HORIZONTAL, 0};
    Gtk::Overlay pageOverlay_;
    Gtk::Revealer meetingDrawerRevealer_;
    MeetingDrawerView meetingDrawer_;
    CollapsedMeetingPillView collapsedMeetingPill_;
    bool isMeetingDrawerOpen_ = false;
    Gtk::ProgressBar progressBar_;
    AdwAnimation* progressFade_ = nullptr;
    TouchIDLockOverlayView lockOverlay_;
    AdwAnimation* lockFade_ = nullptr;
    bool isLocked_ = false;
    std::shared_ptr<PageBridge> pageBridge_;
    bool isQuickSignInButtonVisible_ = false;
    DownloadToastView downloadToast_;
    FindBarView findBar_;
    OfflineOverlayView offlineView_;
    // Owned by the overlay until it has faded out and removed itself.
    SplashOverlayView* splashView_ = nullptr;
    sigc::connection splashSafetyTimer_;
    MandatoryUpdateOverlayView mandatoryUpdateView_;

    TabGroupWindow* group_ = nullptr;
    std::unique_ptr<Gtk::Window> popupWindow_;
    // The engine forgets the page's address when its web process ends; a retry must not.
    std::optional<Url> lastPageURL_;
    bool closed_ = false;
};

}  // namespace quendra
