#include "app/security/settings_window_controller.hpp"

#include <algorithm>

#include "app/widgets/view_style_sheet.hpp"
#include "core/base/unicode_text.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/auto_lock_policy.hpp"

namespace quendra {
namespace {

constexpr const char* styleSheet = R"css(
.qd-settings { background-color: #F6F6F6; padding: 20px 20px 18px 20px; }
.qd-settings.dark { background-color: #181818; }
.qd-settings .qd-settings-card {
  background-color: #FFFFFF; border: 1px solid #E8E8E8; border-radius: 16px;
  padding: 14px 16px 14px 16px;
}
.qd-settings.dark .qd-settings-card { background-color: #1C1C1C; border-color: alpha(#DEDDDB, 0.14); }
.qd-settings .qd-settings-card-title { color: #1C1C1C; font-size: 14.5px; font-weight: bold; }
.qd-settings.dark .qd-settings-card-title { color: #DEDDDB; }
.qd-settings .qd-settings-muted { color: #555555; }
.qd-settings.dark .qd-settings-muted { color: #BBBBBB; }
.qd-settings .qd-settings-saved { color: #32825A; }
.qd-settings.dark .qd-settings-saved { color: #7BB661; }
.qd-settings checkbutton label { font-size: 13.5px; font-weight: 500; }
.qd-settings .qd-settings-autolock { font-size: 13px; font-weight: 500; }
.qd-settings dropdown { font-size: 12.5px; font-weight: 500; }
.qd-settings .qd-settings-status { font-size: 13px; font-weight: 600; }
.qd-settings .qd-settings-note { font-size: 12px; }
.qd-settings .qd-settings-footer { font-size: 12px; font-weight: 500; }
)css";

// The confirming response first and default; closing the sheet cancels.
void addConfirmAndCancel(AdwMessageDialog* dialog, const char* id, const char* label,
                         AdwResponseAppearance appearance) {
    adw_message_dialog_add_response(dialog, id, label);
    adw_message_dialog_add_response(dialog, "cancel", "Cancel");
    adw_message_dialog_set_response_appearance(dialog, id, appearance);
    adw_message_dialog_set_default_response(dialog, id);
    adw_message_dialog_set_close_response(dialog, "cancel");
}

}  // namespace

SettingsWindowController::SettingsWindowController(AppSettings& settings,
                                                   CredentialStoring& credentialStore,
                                                   const BiometricAuthenticating& authenticator)
    : settings_(settings), credentialStore_(credentialStore), authenticator_(authenticator) {
    installViewStyleSheet(styleSheet);
    window_.set_title(std::string(AppConfig::appName) + " Settings");
    window_.set_default_size(540, 565);
    window_.set_resizable(false);
    // Closing only hides: the window is made once and shown again with fresh values.
    window_.set_hide_on_close(true);
    buildLayout();
    wireControls();
    refreshValues();
    appearance_.onChanged = [this](bool dark) { setDarkClass(rootView_, dark); };
    setDarkClass(rootView_, AppearanceObserver::isDark());
}

SettingsWindowController::~SettingsWindowController() {
    // Sheets still up go with the controller, without answering it.
    for (AdwMessageDialog* sheet : {alert_, saveDialog_}) {
        if (!sheet) continue;
        g_signal_handlers_disconnect_by_data(sheet, this);
        gtk_window_destroy(GTK_WINDOW(sheet));
    }
}

Gtk::Box& SettingsWindowController::addCard(const std::string& title) {
    auto card = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
    card->add_css_class("qd-settings-card");
    auto heading = std::make_unique<Gtk::Label>(title);
    heading->add_css_class("qd-settings-card-title");
    heading->set_xalign(0);
    card->append(*heading);
    rootView_.append(*card);
    Gtk::Box& added = *card;
    ownedWidgets_.push_back(std::move(heading));
    ownedWidgets_.push_back(std::move(card));
    return added;
}

void SettingsWindowController::buildLayout() {
    rootView_.add_css_class("qd-settings");
    rootView_.set_valign(Gtk::Align::FILL);

    std::vector<const char*> titles;
    for (AutoLockPolicy policy : auto_lock_policy::allCases) {
        titles.push_back(auto_lock_policy::displayTitle(policy).data());
    }
    titles.push_back(nullptr);
    autoLockPopup_ = Glib::wrap(GTK_DROP_DOWN(gtk_drop_down_new_from_strings(titles.data())));
    ownedWidgets_.emplace_back(autoLockPopup_);

    auto rowOf = [this](std::initializer_list<Gtk::Widget*> children) -> Gtk::Box& {
        auto row = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
        for (Gtk::Widget* child : children) row->append(*child);
        Gtk::Box& made = *row;
        ownedWidgets_.push_back(std::move(row));
        return made;
    };
    auto pill = [](Gtk::Button& button, int minimumWidth) {
        button.set_size_request(minimumWidth, 32);
        button.set_halign(Gtk::Align::START);
    };

    Gtk::Box& lockCard = addCard("App Lock");
    lockCard.append(lockEnabledCheckbox_);
    autoLockLabel_.add_css_class("qd-settings-autolock");
    autoLockLabel_.add_css_class("qd-settings-muted");
    Gtk::Box& policyRow = rowOf({&autoLockLabel_, autoLockPopup_});
    policyRow.set_valign(Gtk::Align::CENTER);
    lockCard.append(policyRow);
    pill(lockNowBtn_, 150);
    lockCard.append(lockNowBtn_);

    Gtk::Box& signInCard =
        addCard("Quick Sign-In (" + std::string(DesktopWords::keyringTitle) + ")");
    keychainStatusLabel_.add_css_class("qd-settings-status");
    keychainStatusLabel_.set_xalign(0);
    signInCard.append(keychainStatusLabel_);
    signInCard.append(autoPromptCheckbox_);
    pill(saveLoginButton_, 172);
    pill(removeLoginButton_, 164);
    signInCard.append(rowOf({&saveLoginButton_, &removeLoginButton_}));
    privacyNote_.add_css_class("qd-settings-note");
    privacyNote_.add_css_class("qd-settings-muted");
    privacyNote_.set_wrap(true);
    privacyNote_.set_xalign(0);
    privacyNote_.set_max_width_chars(70);
    signInCard.append(privacyNote_);

    Gtk::Box& windowCard = addCard("Window & Navigation");
    windowCard.append(openInTabsCheckbox_);
    windowCard.append(showToolbarCheckbox_);

    pill(openDownloadsBtn_, 168);
    pill(clearCacheBtn_, 160);
    rootView_.append(rowOf({&openDownloadsBtn_, &clearCacheBtn_}));

    footerLabel_.set_text(std::string(AppConfig::appName) + " " + AppConfig::version() +
                          " • Connected to " + std::string(AppConfig::adviserHost()));
    footerLabel_.add_css_class("qd-settings-footer");
    footerLabel_.add_css_class("qd-settings-muted");
    footerLabel_.set_xalign(0);
    rootView_.append(footerLabel_);

    window_.set_child(rootView_);
}

void SettingsWindowController::wireControls() {
    // Reflecting the settings into the controls must not write them back.
    lockEnabledCheckbox_.signal_toggled().connect([this] {
        if (refreshing_) return;
        settings_.setTouchIDLockEnabled(lockEnabledCheckbox_.get_active());
        refreshValues();
    });
    autoLockPopup_->property_selected().signal_changed().connect([this] {
        if (refreshing_) return;
        const auto index = autoLockPopup_->get_selected();
        if (index < auto_lock_policy::allCases.size()) {
            settings_.setAutoLockPolicy(auto_lock_policy::allCases[index]);
        }
    });
    lockNowBtn_.signal_clicked().connect([this] {
        window_.close();
        if (onLockNowRequested) onLockNowRequested();
    });
    autoPromptCheckbox_.signal_toggled().connect([this] {
        if (!refreshing_) settings_.setAutoPromptQuickSignIn(autoPromptCheckbox_.get_active());
    });
    saveLoginButton_.signal_clicked().connect([this] { presentSaveDialog(); });
    removeLoginButton_.signal_clicked().connect([this] { presentRemoveDialog(); });
    openInTabsCheckbox_.signal_toggled().connect([this] {
        if (!refreshing_) settings_.setOpenLinksInTabs(openInTabsCheckbox_.get_active());
    });
    showToolbarCheckbox_.signal_toggled().connect([this] {
        if (refreshing_) return;
        const bool visible = showToolbarCheckbox_.get_active();
        settings_.setShowToolbar(visible);
        if (onToolbarVisibilityChanged) onToolbarVisibilityChanged(visible);
    });
    openDownloadsBtn_.signal_clicked().connect([this] {
        if (onOpenDownloadsFolderRequested) onOpenDownloadsFolderRequested();
    });
    clearCacheBtn_.signal_clicked().connect([this] {
        if (onClearCacheRequested) onClearCacheRequested();
    });
}

void SettingsWindowController::refreshValues() {
    refreshing_ = true;
    // Named after what the user check will ask for, which an enrolled finger changes.
    const std::string check(biometry_kind::checkPhrase(authenticator_.availableBiometry()));
    lockEnabledCheckbox_.set_label("Require " + check + " when reopening or waking");
    autoPromptCheckbox_.set_label("Prompt for " + check + " automatically on the sign-in screen");
    privacyNote_.set_text("Your email and password are stored in " +
                          std::string(DesktopWords::keyring) +
                          ", encrypted with your desktop login, and are only filled into the "
                          "sign-in page of " +
                          std::string(AppConfig::adviserHost()) + " after " + check +
                          " is checked. While the keyring is unlocked, any program running as "
                          "you can ask it for them.");

    const bool lockEnabled = settings_.touchIDLockEnabled();
    lockEnabledCheckbox_.set_active(lockEnabled);
    const auto policy = std::find(auto_lock_policy::allCases.begin(),
                                  auto_lock_policy::allCases.end(), settings_.autoLockPolicy());
    autoLockPopup_->set_selected(
        static_cast<guint>(std::distance(auto_lock_policy::allCases.begin(), policy)));
    autoLockPopup_->set_sensitive(lockEnabled);

    const auto savedEmail = credentialStore_.savedEmail();
    const std::string keyring(DesktopWords::keyring);
    keychainStatusLabel_.set_text(savedEmail ? "Saved in " + keyring + " for " + *savedEmail
                                             : "No login saved in " + keyring);
    if (savedEmail) {
        keychainStatusLabel_.add_css_class("qd-settings-saved");
        keychainStatusLabel_.remove_css_class("qd-settings-muted");
    } else {
        keychainStatusLabel_.add_css_class("qd-settings-muted");
        keychainStatusLabel_.remove_css_class("qd-settings-saved");
    }
    saveLoginButton_.labelText = savedEmail ? "Update Saved Login…" : "Save Login…";
    saveLoginButton_.applyStyle();
    removeLoginButton_.set_sensitive(savedEmail.has_value());
    // Without a saved login there is nothing to prompt for: the box shows no tick, and the
    // stored choice comes back with the next saved login.
    autoPromptCheckbox_.set_sensitive(savedEmail.has_value());
    autoPromptCheckbox_.set_active(savedEmail && settings_.autoPromptQuickSignIn());

    openInTabsCheckbox_.set_active(settings_.openLinksInTabs());
    showToolbarCheckbox_.set_active(settings_.showToolbar());
    refreshing_ = false;
}

void SettingsWindowController::show() {
    refreshValues();
    window_.present();
}

AdwMessageDialog* SettingsWindowController::makeSheet(const std::string& heading,
                                                      const std::string& body) {
    auto* sheet = adw_message_dialog_new(window_.gobj(), heading.c_str(), body.c_str());
    gtk_window_set_destroy_with_parent(GTK_WINDOW(sheet), TRUE);
    return ADW_MESSAGE_DIALOG(sheet);
}

void SettingsWindowController::showAlert(const std::string& message,
                                         const std::string& informative) {
    if (alert_) gtk_window_destroy(GTK_WINDOW(alert_));
    alert_ = makeSheet(message, informative);
    adw_message_dialog_add_response(alert_, "ok", "OK");
    g_signal_connect(alert_, "response",
                     G_CALLBACK(+[](AdwMessageDialog* dialog, const char*, gpointer data) {
                         auto* self = static_cast<SettingsWindowController*>(data);
                         if (self->alert_ == dialog) self->alert_ = nullptr;
                     }),
                     this);
    gtk_window_present(GTK_WINDOW(alert_));
}

void SettingsWindowController::presentSaveDialog() {
    if (saveDialog_) return;
    const std::string host(AppConfig::adviserHost());
    const std::string biometry(biometry_kind::displayName(authenticator_.availableBiometry()));
    saveDialog_ = makeSheet("Save " + std::string(AppConfig::appName) + " Login to Your " +
                                std::string(DesktopWords::keyringTitle),
                            biometry + " Sign-In will use these details to fill Step 1 on " + host +
                                " when your session times out.");
    const std::string saveLabel = "Save to " + std::string(DesktopWords::keyringShort);
    addConfirmAndCancel(saveDialog_, "save", saveLabel.c_str(), ADW_RESPONSE_SUGGESTED);

    auto* fields = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
    gtk_widget_set_size_request(fields, 300, 64);
    auto* email = gtk_entry_new();
    gtk_entry_set_placeholder_text(GTK_ENTRY(email), "Adviser email address");
    gtk_entry_set_activates_default(GTK_ENTRY(email), TRUE);
    auto* password = gtk_password_entry_new();
    gtk_password_entry_set_show_peek_icon(GTK_PASSWORD_ENTRY(password), TRUE);
    g_object_set(password, "placeholder-text", "Password", "activates-default", TRUE, nullptr);
    gtk_box_append(GTK_BOX(fields), email);
    gtk_box_append(GTK_BOX(fields), password);
    adw_message_dialog_set_extra_child(saveDialog_, fields);
    saveFields_ = {Glib::wrap(GTK_ENTRY(email)), Glib::wrap(GTK_PASSWORD_ENTRY(password))};

    const auto prefill =
        credentialStore_.savedEmail().value_or(settings_.lastKnownUserEmail().value_or(""));
    saveFields_.email->set_text(prefill);
    gtk_widget_grab_focus(prefill.empty() ? email : password);

    g_signal_connect(saveDialog_, "response",
                     G_CALLBACK(+[](AdwMessageDialog* dialog, const char* response, gpointer data) {
                         auto* self = static_cast<SettingsWindowController*>(data);
                         if (self->saveDialog_ != dialog) return;
                         const std::string email = self->saveFields_.email->get_text();
                         std::string password = self->saveFields_.password->get_text();
                         self->saveFields_.password->set_text("");
                         self->saveDialog_ = nullptr;
                         self->saveFields_ = {};
                         if (std::string_view(response) == "save") self->saveLogin(email, password);
                     }),
                     this);
    gtk_window_present(GTK_WINDOW(saveDialog_));
}

void SettingsWindowController::saveLogin(const std::string& email, const std::string& password) {
    const std::string trimmed = unicode_text::trimmed(email);
    if (trimmed.empty() || password.empty()) {
        return showAlert("Missing Details", "Please enter both your email address and password.");
    }
    if (const auto error = credentialStore_.save(trimmed, password)) {
        return showAlert("Could Not Save Login", error->text());
    }
    settings_.setHasDeclinedQuickSignInOffer(false);
    refreshValues();
    if (onCredentialsChanged) onCredentialsChanged();
}

void SettingsWindowController::presentRemoveDialog() {
    auto* dialog = makeSheet(
        "Remove Saved Login?",
        "Your saved " + std::string(AppConfig::appName) + " credentials will be deleted from " +
            std::string(DesktopWords::keyring) + ". You can turn Quick Sign-In back on anytime.");
    addConfirmAndCancel(dialog, "remove", "Remove", ADW_RESPONSE_DESTRUCTIVE);
    g_signal_connect(dialog, "response",
                     G_CALLBACK(+[](AdwMessageDialog*, const char* response, gpointer data) {
                         if (std::string_view(response) == "remove") {
                             static_cast<SettingsWindowController*>(data)->removeSavedLogin();
                         }
                     }),
                     this);
    gtk_window_present(GTK_WINDOW(dialog));
}

void SettingsWindowController::removeSavedLogin() {
    if (const auto error = credentialStore_.remove()) {
        return showAlert("Could Not Remove Login", error->text());
    }
    refreshValues();
    if (onCredentialsChanged) onCredentialsChanged();
}

std::optional<std::pair<std::string, std::string>> SettingsWindowController::visibleAlert() const {
    if (!alert_) return std::nullopt;
    return std::pair<std::string, std::string>(adw_message_dialog_get_heading(alert_),
                                               adw_message_dialog_get_body(alert_));
}

std::optional<SettingsWindowController::SaveDialogFields>
SettingsWindowController::visibleSaveDialog() const {
    if (!saveDialog_) return std::nullopt;
    return saveFields_;
}

}  // namespace quendra
