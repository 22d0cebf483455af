#pragma once

#include <adwaita.h>
#include <gtkmm.h>

#include <functional>
#include <string>
#include <vector>

#include "app/widgets/appearance_observer.hpp"
#include "app/widgets/qd_pill_button.hpp"
#include "core/configuration/app_settings.hpp"
#include "core/configuration/desktop_words.hpp"
#include "core/security/biometric_authenticating.hpp"
#include "core/security/credential_storing.hpp"

namespace quendra {

// The application's one settings window: the lock and its policy, the saved Quick
// Sign-In login, window options and two shortcuts. It reads and writes the settings and
// the secret store itself and reports what the rest of the app must follow.
class SettingsWindowController {
  public:
    // All three must outlive the controller.
    SettingsWindowController(AppSettings& settings, CredentialStoring& credentialStore,
                             const BiometricAuthenticating& authenticator);
    ~SettingsWindowController();
    SettingsWindowController(const SettingsWindowController&) = delete;
    SettingsWindowController& operator=(const SettingsWindowController&) = delete;

    std::function<void(bool visible)> onToolbarVisibilityChanged;
    std::function<void()> onCredentialsChanged;
    std::function<void()> onClearCacheRequested;
    std::function<void()> onLockNowRequested;
    // The application opens the folder, as its menu command does.
    std::function<void()> onOpenDownloadsFolderRequested;

    // Brings every control up to date with the settings and the store.
    void refreshValues();
    void show();
    Gtk::Window& window() { return window_; }

    // What the save dialog does with what was typed: refused when either is empty after
    // trimming the e-mail; otherwise saved, and the app told.
    void saveLogin(const std::string& email, const std::string& password);
    // What the remove dialog's "Remove" does.
    void removeSavedLogin();
    // The sheets, as the buttons open them.
    void presentSaveDialog();
    void presentRemoveDialog();

    // The controls, for the application's tests.
    Gtk::Switch& lockEnabledCheckbox() { return lockEnabledCheckbox_; }
    AdwComboRow* autoLockPopup() { return autoLockPopup_; }
    Gtk::Button& lockNowButton() { return lockNowBtn_; }
    Gtk::Switch& autoPromptCheckbox() { return autoPromptCheckbox_; }
    Gtk::Label& keychainStatusLabel() { return keychainStatusLabel_; }
    Gtk::Label& privacyNote() { return privacyNote_; }
    Gtk::Button& saveLoginButton() { return saveLoginButton_; }
    Gtk::Button& removeLoginButton() { return removeLoginButton_; }
    Gtk::Switch& openInTabsCheckbox() { return openInTabsCheckbox_; }
    Gtk::Switch& showToolbarCheckbox() { return showToolbarCheckbox_; }
    // The heading and text of the alert on screen, if any.
    std::optional<std::pair<std::string, std::string>> visibleAlert() const;
    // The save dialog on screen, if any, with its two fields.
    struct SaveDialogFields {
        Gtk::Entry* email;
        Gtk::PasswordEntry* password;
    };
    std::optional<SaveDialogFields> visibleSaveDialog() const;

  private:
    void buildLayout();
    AdwPreferencesGroup* addGroup(const std::string& title);
    AdwActionRow* addSwitchRow(AdwPreferencesGroup* group, Gtk::Switch& control,
                               const std::string& title);
    void wireControls();
    void showAlert(const std::string& message, const std::string& informative);
    AdwMessageDialog* makeSheet(const std::string& heading, const std::string& body);

    AppSettings& settings_;
    CredentialStoring& credentialStore_;
    const BiometricAuthenticating& authenticator_;

    Gtk::Window window_;
    Gtk::ScrolledWindow scroller_;
    Gtk::Box rootView_{Gtk::Orientation::VERTICAL, 14};
    Gtk::Switch lockEnabledCheckbox_;
    AdwActionRow* lockEnabledRow_ = nullptr;
    AdwComboRow* autoLockPopup_ = nullptr;
    QDPillButton lockNowBtn_{"Lock Now (" + std::string(DesktopWords::lockShortcut.label) + ")",
                             QDPillButton::Variant::secondary, "lock.fill", 12.5};
    Gtk::Switch autoPromptCheckbox_;
    AdwActionRow* autoPromptRow_ = nullptr;
    Gtk::Label keychainStatusLabel_;
    QDPillButton saveLoginButton_{"Save Login…", QDPillButton::Variant::primary, std::nullopt,
                                  12.5};
    QDPillButton removeLoginButton_{"Remove Saved Login", QDPillButton::Variant::danger,
                                    std::nullopt, 12.5};
    Gtk::Label privacyNote_;
    Gtk::Switch openInTabsCheckbox_;
    Gtk::Switch showToolbarCheckbox_;
    QDPillButton openDownloadsBtn_{"Open Downloads Folder", QDPillButton::Variant::secondary,
                                   std::nullopt, 12.5};
    QDPillButton clearCacheBtn_{"Clear Cache & Reload", QDPillButton::Variant::secondary,
                                std::nullopt, 12.5};
    Gtk::Label footerLabel_;
    std::vector<std::unique_ptr<Gtk::Widget>> ownedWidgets_;
    AdwMessageDialog* alert_ = nullptr;
    AdwMessageDialog* saveDialog_ = nullptr;
    SaveDialogFields saveFields_{};
    bool refreshing_ = false;
    AppearanceObserver appearance_;
};

}  // namespace quendra
