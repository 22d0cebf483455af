/*
 * Builds the settings window once, then keeps its controls and the stored values in step. Values
 * flow to the controls through refreshValues(), and back through the handlers set up in
 * wireControls(), which write to the settings and, where the rest of the app must follow, call a
 * callback. The flag refreshing_ separates the two directions: while it is set, changes of a
 * control are not taken as the user's. Saving or removing a login goes through a sheet whose
 * response handler calls saveLogin() or removeSavedLogin(); both end in an alert on failure, or in
 * a refresh and onCredentialsChanged on success.
 */
#include "app/security/settings_window_controller.hpp"

#include <algorithm>

#include "app/widgets/view_style_sheet.hpp"
#include "core/base/unicode_text.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/auto_lock_policy.hpp"

namespace quendra {
namespace {

// The saved and muted colours are alternatives for the status label; refreshValues() swaps the two
// classes so that one is present at a time.
constexpr const char* styleSheet = R"css(
.qd-settings { background-color: #F6F6F6; padding: 20px 20px 18px 20px; }
.qd-settings.dark { background-color: #181818; }
.qd-settings list.boxed-list {
  background-color: #FFFFFF; border-radius: 16px; box-shadow: 0 0 0 1px #E8E8E8;
}
.qd-settings.dark list.boxed-list {
  background-color: #1C1C1C; box-shadow: 0 0 0 1px alpha(#DEDDDB, 0.14);
}
.qd-settings preferencesgroup label.heading { color: #1C1C1C; font-size: 14.5px; font-weight: bold; }
.qd-settings.dark preferencesgroup label.heading { color: #DEDDDB; }
.qd-settings .qd-settings-muted { color: #555555; }
.qd-settings.dark .qd-settings-muted { color: #BBBBBB; }
.qd-settings .qd-settings-saved { color: #32825A; }
.qd-settings.dark .qd-settings-saved { color: #7BB661; }
.qd-settings row label.title { font-size: 13.5px; font-weight: 500; }
.qd-settings .qd-settings-status { font-size: 13px; font-weight: 600; }
.qd-settings .qd-settings-note { font-size: 12px; }
.qd-settings .qd-settings-footer { font-size: 12px; font-weight: 500; }
)css";

// The confirming response first and default; closing the sheet cancels.
void addConfirmAndCancel(AdwMessageDialog* dialog, const char* id, const char* label,
                         AdwResponseAppearance appearance) {
    // The id is what the "response" signal hands back, so it must match the text the sheet's
    // handler compares with, such as "save" or "remove". Closing the sheet reports "cancel"
    // through that same signal.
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
    // The order matters: buildLayout() creates the combo row that wireControls() connects to, and
    // the rows whose titles refreshValues() sets. Before that their pointers are null.
    buildLayout();
    wireControls();
    refreshValues();
    // The callback uses rootView_. The observer is the last member declared and so the first
    // destroyed, which means it is gone before the box is.
    appearance_.onChanged = [this](bool dark) { setDarkClass(rootView_, dark); };
    setDarkClass(rootView_, AppearanceObserver::isDark());
}

SettingsWindowController::~SettingsWindowController() {
    // Sheets still up go with the controller, without answering it.
    for (AdwMessageDialog* sheet : {alert_, saveDialog_}) {
        if (!sheet) continue;
        // The handlers hold a plain pointer to this controller as their data, so they are cut off
        // before the sheet is torn down.
        g_signal_handlers_disconnect_by_data(sheet, this);
        gtk_window_destroy(GTK_WINDOW(sheet));
    }
}

// Appends a titled group to the root box. The returned pointer is borrowed; the group lives as
// long as the window's content does.
AdwPreferencesGroup* SettingsWindowController::addGroup(const std::string& title) {
    auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
    // The group's title is markup.
    gchar* escaped = g_markup_escape_text(title.c_str(), -1);
    // The "&" in "Window & Navigation" has to become "&amp;amp;", as a bare one is invalid markup.
    // The group copies the title, so the escaped text can be freed at once.
    adw_preferences_group_set_title(group, escaped);
    g_free(escaped);
    // libadwaita's types have no gtkmm class, so the group is wrapped as a plain Gtk::Widget for
    // append(). The wrapper is kept in ownedWidgets_, which is declared after rootView_ and
    // therefore cleared before the box is destroyed.
    Gtk::Widget* wrapped = Glib::wrap(GTK_WIDGET(group));
    rootView_.append(*wrapped);
    ownedWidgets_.emplace_back(wrapped);
    return group;
}

// Puts a switch that is a member of the controller into a new row. The row is returned for callers
// that later change its title or sensitivity; those with a fixed title ignore it.
AdwActionRow* SettingsWindowController::addSwitchRow(AdwPreferencesGroup* group,
                                                     Gtk::Switch& control,
                                                     const std::string& title) {
    auto* row = ADW_ACTION_ROW(adw_action_row_new());
    // Row titles are read as markup by default. Turning that off lets refreshValues() set composed
    // text without escaping it.
    adw_preferences_row_set_use_markup(ADW_PREFERENCES_ROW(row), FALSE);
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title.c_str());
    control.set_valign(Gtk::Align::CENTER);
    adw_action_row_add_suffix(row, GTK_WIDGET(control.gobj()));
    // A click anywhere on the row flips the switch.
    adw_action_row_set_activatable_widget(row, GTK_WIDGET(control.gobj()));
    adw_preferences_group_add(group, GTK_WIDGET(row));
    return row;
}

void SettingsWindowController::buildLayout() {
    rootView_.add_css_class("qd-settings");
    rootView_.set_valign(Gtk::Align::FILL);

    // Returns a reference to a box owned by ownedWidgets_. It stays valid when the vector grows,
    // since only the pointers move and not the boxes.
    auto rowOf = [this](std::initializer_list<Gtk::Widget*> children) -> Gtk::Box& {
        auto row = std::make_unique<Gtk::Box>(Gtk::Orientation::HORIZONTAL, 10);
        for (Gtk::Widget* child : children) row->append(*child);
        Gtk::Box& made = *row;
        ownedWidgets_.push_back(std::move(row));
        return made;
    };
    // Under a group's list: the controls that are no preference rows.
    auto belowList = [&](AdwPreferencesGroup* group, std::initializer_list<Gtk::Widget*> children) {
        auto box = std::make_unique<Gtk::Box>(Gtk::Orientation::VERTICAL, 10);
        box->set_margin_top(10);
        for (Gtk::Widget* child : children) box->append(*child);
        adw_preferences_group_add(group, GTK_WIDGET(box->gobj()));
        ownedWidgets_.push_back(std::move(box));
    };
    auto pill = [](Gtk::Button& button, int minimumWidth) {
        button.set_size_request(minimumWidth, 32);
        button.set_halign(Gtk::Align::START);
    };

    AdwPreferencesGroup* lockGroup = addGroup("App Lock");
    // The title stays empty here, as does that of the auto-prompt row, because both name the user
    // check and refreshValues() fills them in.
    lockEnabledRow_ = addSwitchRow(lockGroup, lockEnabledCheckbox_, "");
    std::vector<const char*> titles;
    // Row i of the list stands for allCases[i]. The selection handler and refreshValues() both
    // rely on this, so the model must keep the array's order and length.
    for (AutoLockPolicy policy : auto_lock_policy::allCases) {
        // Only the character pointer is kept, so displayTitle() must return zero-terminated text
        // that outlives this loop.
        titles.push_back(auto_lock_policy::displayTitle(policy).data());
    }
    // gtk_string_list_new() finds the end of the array by this null entry.
    titles.push_back(nullptr);
    autoLockPopup_ = ADW_COMBO_ROW(adw_combo_row_new());
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(autoLockPopup_), "Auto-lock:");
    GtkStringList* policies = gtk_string_list_new(titles.data());
    adw_combo_row_set_model(autoLockPopup_, G_LIST_MODEL(policies));
    // The combo row holds its own reference to the model, so the one from creation is given up.
    g_object_unref(policies);
    adw_combo_row_set_expression(
        autoLockPopup_, gtk_property_expression_new(GTK_TYPE_STRING_OBJECT, nullptr, "string"));
    adw_preferences_group_add(lockGroup, GTK_WIDGET(autoLockPopup_));
    pill(lockNowBtn_, 150);
    belowList(lockGroup, {&lockNowBtn_});

    AdwPreferencesGroup* signInGroup =
        addGroup("Quick Sign-In (" + std::string(DesktopWords::keyringTitle) + ")");
    autoPromptRow_ = addSwitchRow(signInGroup, autoPromptCheckbox_, "");
    keychainStatusLabel_.add_css_class("qd-settings-status");
    keychainStatusLabel_.set_xalign(0);
    pill(saveLoginButton_, 172);
    pill(removeLoginButton_, 164);
    removeLoginButton_.add_css_class("faint");
    privacyNote_.add_css_class("qd-settings-note");
    privacyNote_.add_css_class("qd-settings-muted");
    privacyNote_.set_wrap(true);
    privacyNote_.set_xalign(0);
    privacyNote_.set_max_width_chars(70);
    belowList(signInGroup, {&keychainStatusLabel_, &rowOf({&saveLoginButton_, &removeLoginButton_}),
                            &privacyNote_});

    AdwPreferencesGroup* windowGroup = addGroup("Window & Navigation");
    // These two titles do not depend on the user check, so the rows need not be remembered.
    addSwitchRow(windowGroup, openInTabsCheckbox_, "Open calculators and internal links in tabs");
    addSwitchRow(windowGroup, showToolbarCheckbox_, "Show top navigation bar");

    pill(openDownloadsBtn_, 168);
    pill(clearCacheBtn_, 160);
    rootView_.append(rowOf({&openDownloadsBtn_, &clearCacheBtn_}));

    footerLabel_.set_text(std::string(AppConfig::appName) + " " + AppConfig::version() +
                          " • Connected to " + std::string(AppConfig::adviserHost()));
    footerLabel_.add_css_class("qd-settings-footer");
    footerLabel_.add_css_class("qd-settings-muted");
    footerLabel_.set_xalign(0);
    rootView_.append(footerLabel_);

    // Preference rows are taller than the window's fixed height may hold on every desktop.
    scroller_.set_policy(Gtk::PolicyType::NEVER, Gtk::PolicyType::AUTOMATIC);
    scroller_.set_child(rootView_);
    window_.set_child(scroller_);
}

void SettingsWindowController::wireControls() {
    // Reflecting the settings into the controls must not write them back.
    lockEnabledCheckbox_.property_active().signal_changed().connect([this] {
        // The signal fires for set_active() in refreshValues() as well as for a click, hence this
        // test here and in the handlers below.
        if (refreshing_) return;
        settings_.setTouchIDLockEnabled(lockEnabledCheckbox_.get_active());
        // The auto-lock row is usable only while the lock is on, so it has to follow the new value
        // at once.
        refreshValues();
    });
    // The combo row is a C object, so it is connected through GObject. The unary plus turns the
    // lambda into a plain function pointer, which cannot capture; the controller travels as the
    // data argument instead.
    g_signal_connect(autoLockPopup_, "notify::selected",
                     G_CALLBACK(+[](AdwComboRow* popup, GParamSpec*, gpointer data) {
                         auto* self = static_cast<SettingsWindowController*>(data);
                         if (self->refreshing_) return;
                         const auto index = adw_combo_row_get_selected(popup);
                         // With nothing selected the index is GTK_INVALID_LIST_POSITION, the
                         // largest guint. It fails this test and the stored policy stays as it
                         // was.
                         if (index < auto_lock_policy::allCases.size()) {
                             self->settings_.setAutoLockPolicy(auto_lock_policy::allCases[index]);
                         }
                     }),
                     this);
    lockNowBtn_.signal_clicked().connect([this] {
        // Closing hides the window, so it is off the screen before the lock is requested.
        window_.close();
        if (onLockNowRequested) onLockNowRequested();
    });
    autoPromptCheckbox_.property_active().signal_changed().connect([this] {
        if (!refreshing_) settings_.setAutoPromptQuickSignIn(autoPromptCheckbox_.get_active());
    });
    saveLoginButton_.signal_clicked().connect([this] { presentSaveDialog(); });
    removeLoginButton_.signal_clicked().connect([this] { presentRemoveDialog(); });
    openInTabsCheckbox_.property_active().signal_changed().connect([this] {
        if (!refreshing_) settings_.setOpenLinksInTabs(openInTabsCheckbox_.get_active());
    });
    showToolbarCheckbox_.property_active().signal_changed().connect([this] {
        if (refreshing_) return;
        const bool visible = showToolbarCheckbox_.get_active();
        // The setting is stored before the callback runs, so a listener that reads it back sees
        // the new value.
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

// Overwrites every control that shows a setting or the saved login. It is run by the constructor,
// by show() and after changes that affect other controls. refreshing_ must be set before the first
// control is touched and cleared after the last; an early return in between would leave the
// handlers deaf to the user.
void SettingsWindowController::refreshValues() {
    refreshing_ = true;
    // Named after what the user check will ask for, which an enrolled finger changes.
    const std::string check(biometry_kind::checkPhrase(authenticator_.availableBiometry()));
    adw_preferences_row_set_title(ADW_PREFERENCES_ROW(lockEnabledRow_),
                                  ("Require " + check + " when reopening or waking").c_str());
    adw_preferences_row_set_title(
        ADW_PREFERENCES_ROW(autoPromptRow_),
        ("Prompt for " + check + " automatically on the sign-in screen").c_str());
    privacyNote_.set_text("Your email and password are stored in " +
                          std::string(DesktopWords::keyring) +
                          ", encrypted with your desktop login, and are only filled into the "
                          "sign-in page of " +
                          std::string(AppConfig::adviserHost()) + " after " + check +
                          " is checked. While the keyring is unlocked, any program running as "
                          "you can ask it for them.");

    const bool lockEnabled = settings_.touchIDLockEnabled();
    lockEnabledCheckbox_.set_active(lockEnabled);
    // The position in allCases is the row number: a policy found at begin() + 2 selects row 2, the
    // third one. A policy not in the array would give size(), one past the last row.
    const auto policy = std::find(auto_lock_policy::allCases.begin(),
                                  auto_lock_policy::allCases.end(), settings_.autoLockPolicy());
    adw_combo_row_set_selected(autoLockPopup_, static_cast<guint>(std::distance(
                                                   auto_lock_policy::allCases.begin(), policy)));
    // With the lock off the row is greyed out but still shows the stored policy, which is left
    // untouched.
    gtk_widget_set_sensitive(GTK_WIDGET(autoLockPopup_), lockEnabled);

    // Read from the store once, so that the status text, button label and sensitivities below all
    // describe the same answer.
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
    // As labelText has just changed, the button is styled again to show it.
    saveLoginButton_.applyStyle();
    removeLoginButton_.set_sensitive(savedEmail.has_value());
    // Without a saved login there is nothing to prompt for: the switch shows off, and the
    // stored choice comes back with the next saved login.
    gtk_widget_set_sensitive(GTK_WIDGET(autoPromptRow_), savedEmail.has_value());
    // With a stored choice of true and no saved login this turns the switch off. That would be
    // written back as false if refreshing_ were not set.
    autoPromptCheckbox_.set_active(savedEmail && settings_.autoPromptQuickSignIn());

    openInTabsCheckbox_.set_active(settings_.openLinksInTabs());
    showToolbarCheckbox_.set_active(settings_.showToolbar());
    refreshing_ = false;
}

// Settings or the saved login may have changed while the window was hidden, so the controls are
// brought up to date before it appears. On a window already open, present() asks for it to be
// brought forward.
void SettingsWindowController::show() {
    refreshValues();
    window_.present();
}

// Creates a sheet over the settings window without showing it; the caller adds responses and a
// handler, then presents it. The pointer is borrowed from GTK, and the sheet closes itself once it
// has been answered.
AdwMessageDialog* SettingsWindowController::makeSheet(const std::string& heading,
                                                      const std::string& body) {
    auto* sheet = adw_message_dialog_new(window_.gobj(), heading.c_str(), body.c_str());
    gtk_window_set_destroy_with_parent(GTK_WINDOW(sheet), TRUE);
    return ADW_MESSAGE_DIALOG(sheet);
}

void SettingsWindowController::showAlert(const std::string& message,
                                         const std::string& informative) {
    // One alert at a time: a newer message replaces the one on screen. Destroying the old sheet is
    // no answer to it, so alert_ is simply overwritten on the next line.
    if (alert_) gtk_window_destroy(GTK_WINDOW(alert_));
    alert_ = makeSheet(message, informative);
    adw_message_dialog_add_response(alert_, "ok", "OK");
    g_signal_connect(alert_, "response",
                     G_CALLBACK(+[](AdwMessageDialog* dialog, const char*, gpointer data) {
                         auto* self = static_cast<SettingsWindowController*>(data);
                         // Forgets the alert as it is answered, since the sheet goes away
                         // afterwards. The comparison keeps an alert that has been replaced from
                         // clearing the pointer to its successor.
                         if (self->alert_ == dialog) self->alert_ = nullptr;
                     }),
                     this);
    gtk_window_present(GTK_WINDOW(alert_));
}

void SettingsWindowController::presentSaveDialog() {
    // A second request leaves the open sheet alone, with whatever has been typed into it.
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
    // Return in this field, as in the password field below, triggers the default response, which
    // is "save".
    gtk_entry_set_activates_default(GTK_ENTRY(email), TRUE);
    auto* password = gtk_password_entry_new();
    gtk_password_entry_set_show_peek_icon(GTK_PASSWORD_ENTRY(password), TRUE);
    // GtkPasswordEntry offers these two as properties without setter functions. The null ends the
    // argument list.
    g_object_set(password, "placeholder-text", "Password", "activates-default", TRUE, nullptr);
    gtk_box_append(GTK_BOX(fields), email);
    gtk_box_append(GTK_BOX(fields), password);
    adw_message_dialog_set_extra_child(saveDialog_, fields);
    // The wrappers point at widgets that belong to the sheet, so saveFields_ may be used only
    // while saveDialog_ is set.
    saveFields_ = {Glib::wrap(GTK_ENTRY(email)), Glib::wrap(GTK_PASSWORD_ENTRY(password))};

    // The saved e-mail comes first, then the last one known to the settings, then an empty text.
    // The focus goes to the first field still to be filled: the password when there is a prefill,
    // else the e-mail.
    const auto prefill =
        credentialStore_.savedEmail().value_or(settings_.lastKnownUserEmail().value_or(""));
    saveFields_.email->set_text(prefill);
    gtk_widget_grab_focus(prefill.empty() ? email : password);

    g_signal_connect(saveDialog_, "response",
                     G_CALLBACK(+[](AdwMessageDialog* dialog, const char* response, gpointer data) {
                         auto* self = static_cast<SettingsWindowController*>(data);
                         if (self->saveDialog_ != dialog) return;
                         // Both texts are copied out before the fields are forgotten. The password
                         // entry is emptied whatever the response was, so cancelling clears it
                         // too.
                         const std::string email = self->saveFields_.email->get_text();
                         std::string password = self->saveFields_.password->get_text();
                         self->saveFields_.password->set_text("");
                         // The sheet counts as gone before saveLogin() runs, so an alert or
                         // callback raised from there finds no save dialog on screen.
                         self->saveDialog_ = nullptr;
                         self->saveFields_ = {};
                         // Compared as text, because the response arrives as a C string whose
                         // address says nothing. On any other response the typed details are
                         // dropped.
                         if (std::string_view(response) == "save") self->saveLogin(email, password);
                     }),
                     this);
    gtk_window_present(GTK_WINDOW(saveDialog_));
}

// When called from the sheet, the sheet is already on its way out, so after a refusal or a failure
// the user has to open it again and retype the password.
void SettingsWindowController::saveLogin(const std::string& email, const std::string& password) {
    const std::string trimmed = unicode_text::trimmed(email);
    // Only the e-mail is trimmed, as spaces can be part of a password: three spaces are refused as
    // an e-mail but accepted as a password.
    if (trimmed.empty() || password.empty()) {
        return showAlert("Missing Details", "Please enter both your email address and password.");
    }
    // save() returns an error or nothing, and nothing means success. After an error the settings,
    // the controls and the listeners are left alone.
    if (const auto error = credentialStore_.save(trimmed, password)) {
        return showAlert("Could Not Save Login", error->text());
    }
    // Saving a login by hand withdraws an earlier refusal of the Quick Sign-In offer.
    settings_.setHasDeclinedQuickSignInOffer(false);
    refreshValues();
    if (onCredentialsChanged) onCredentialsChanged();
}

// Asks before deleting. The handler acts on "remove" alone, so cancelling or closing the sheet
// changes nothing.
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
    // With the login gone this greys out the remove button and shows the auto-prompt switch as
    // off, while the stored choice is kept. It runs before the callback, so listeners find the
    // window already up to date.
    refreshValues();
    if (onCredentialsChanged) onCredentialsChanged();
}

std::optional<std::pair<std::string, std::string>> SettingsWindowController::visibleAlert() const {
    if (!alert_) return std::nullopt;
    // The texts are copied, so the result stays valid after the alert has been closed.
    return std::pair<std::string, std::string>(adw_message_dialog_get_heading(alert_),
                                               adw_message_dialog_get_body(alert_));
}

std::optional<SettingsWindowController::SaveDialogFields>
SettingsWindowController::visibleSaveDialog() const {
    if (!saveDialog_) return std::nullopt;
    // The copy holds the same two widget pointers, which must not be used once the dialog has been
    // answered.
    return saveFields_;
}

}  // namespace quendra
