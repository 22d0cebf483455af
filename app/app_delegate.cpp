#include "app/app_delegate.hpp"

#include <adwaita.h>

#include <algorithm>

#include "core/app_config.hpp"
#include "platform/json_file_store.hpp"

namespace quendra {

AppDelegate::AppDelegate()
    : application_(Gtk::Application::create(std::string(AppConfig::bundleIdentifier()))),
      preferences_(JsonFileStore::standard()),
      settings_(*preferences_) {}

AppDelegate::~AppDelegate() = default;

int AppDelegate::run(int argc, char* argv[]) {
    application_->signal_startup().connect([] { adw_init(); });
    if (AutomationProbe::requested()) {
        automationProbe_ = AutomationProbe::install(*application_, [this] { return windowControllers_; });
    }
    // A second launch reaches the running instance as another activation.
    application_->signal_activate().connect([this] {
        if (hasLaunched_) {
            applicationShouldHandleReopen();
        } else {
            hasLaunched_ = true;
            applicationDidFinishLaunching();
        }
    });
    // Closing the last window leaves the application running until the user quits.
    application_->hold();
    return application_->run(argc, argv);
}

void AppDelegate::applicationDidFinishLaunching() {
    auto primary = createBrowserWindow(AppConfig::adviserOrigin(), std::nullopt, true, false, std::nullopt, true);
    showInNewGroup(primary);
}

void AppDelegate::applicationShouldHandleReopen() {
    const bool anyVisible = std::any_of(windowControllers_.begin(), windowControllers_.end(), [](const auto& c) {
        return c->window() && c->window()->is_visible();
    });
    if (anyVisible) return;
    if (windowControllers_.empty()) {
        showInNewGroup(createBrowserWindow(AppConfig::adviserOrigin(), std::nullopt, true, false, std::nullopt, false));
    } else {
        windowControllers_.front()->present();
    }
}

std::shared_ptr<BrowserWindowController> AppDelegate::createBrowserWindow(
    const std::optional<Url>& url, const std::optional<WebViewConfiguration>& configuration, bool isPrimary,
    bool isPopup, const std::optional<PopupSize>& popupSize, bool showSplash) {
    BrowserWindowController::Options options{url, configuration.value_or(WebViewConfiguration::makeDefault()),
                                             isPrimary, isPopup, popupSize, showSplash};
    auto controller = std::make_shared<BrowserWindowController>(std::move(options), settings_);
    controller->setDelegate(weak_from_this());
    windowControllers_.push_back(controller);
    return controller;
}

std::shared_ptr<BrowserWindowController> AppDelegate::activeBrowserWindow() const {
    for (const auto& controller : windowControllers_) {
        if (controller->isKey()) return controller;
    }
    return windowControllers_.empty() ? nullptr : windowControllers_.front();
}

void AppDelegate::showInNewGroup(const std::shared_ptr<BrowserWindowController>& controller) {
    auto group = std::make_unique<TabGroupWindow>(application_);
    group->onPageClosed = [this](Gtk::Widget& content) {
        for (const auto& controller : windowControllers_) {
            if (&controller->rootWidget() == &content) controller->windowWillClose();
        }
        forgetEmptyGroups();
    };
    controller->attachToGroup(*group, nullptr, true);
    group->present();
    tabGroups_.push_back(std::move(group));
}

void AppDelegate::forgetEmptyGroups() {
    // Destroyed from idle: the group's own signal handler is still on the stack.
    Glib::signal_idle().connect_once([weakSelf = weak_from_this()] {
        if (auto self = weakSelf.lock()) {
            std::erase_if(self->tabGroups_, [](const auto& group) { return group->pageCount() == 0; });
        }
    });
}

void AppDelegate::browserWindowDidClose(BrowserWindowController& window) {
    std::erase_if(windowControllers_, [&](const auto& controller) { return controller.get() == &window; });
}

std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenNewTab(
    BrowserWindowController& source, const std::optional<Url>& url,
    const std::optional<WebViewConfiguration>& configuration) {
    auto controller = configuration ? createBrowserWindow(std::nullopt, configuration, false, false, std::nullopt, false)
                                    : createBrowserWindow(url, std::nullopt, false, false, std::nullopt, false);
    if (TabGroupWindow* group = source.tabGroup()) {
        controller->attachToGroup(*group, &source, true);
        group->present();
    } else {
        showInNewGroup(controller);
    }
    return controller;
}

std::shared_ptr<BrowserWindowController> AppDelegate::browserWindowOpenPopup(BrowserWindowController&,
                                                                            const WebViewConfiguration& configuration,
                                                                            PopupSize size) {
    return createBrowserWindow(std::nullopt, configuration, false, true, size, false);
}

}  // namespace quendra
