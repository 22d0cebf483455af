// The lock cover, the offer banner, the password dialog and the settings window as the
// Adviser meets them, on a display of the test's own (run under Xvfb).
#include <adwaita.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <gtkmm.h>

#include "app/security/password_prompt_dialog.hpp"
#include "app/security/quick_sign_in_offer_banner_view.hpp"
#include "app/security/settings_window_controller.hpp"
#include "app/security/touch_id_lock_overlay_view.hpp"
#include "app/widgets/brand_resources.hpp"
#include "core/configuration/app_config.hpp"
#include "core/configuration/desktop_words.hpp"
#include "support/command_line.hpp"
#include "support/main_context.hpp"
#include "support/widget_pixels.hpp"
#include "unit/security/fake_credential_store.hpp"

namespace quendra {
namespace {

class FixedBiometry final : public BiometricAuthenticating {
  public:
    // Left open to change, so a test can switch the kind before it builds the next controller.
    BiometryKind kind = BiometryKind::touchID;
    BiometryKind availableBiometry() const override { return kind; }
    bool canAuthenticate() const override { return true; }
    void authenticate(const UserCheck&, std::function<void(BiometricAuthOutcome)>) override {
        ADD_FAILURE() << "the views never ask for a user check themselves";
    }
};

class SecurityViews : public ::testing::Test {
  protected:
    // The derived fixture inherits this, so it runs once for each suite. The application is still
    // made only once, and both init calls may be repeated.
    static void SetUpTestSuite() {
        // Creating an application readies gtkmm's wrappers.
        static auto application = Gtk::Application::create("com.quendra.Desktop.SecurityViewsTest");
        gtk_init();
        adw_init();
    }

    // Emits the signal directly, which reaches the handlers even when the button is hidden or
    // insensitive. It therefore cannot show that a user could press the button.
    static void click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

    // Forces the scheme whatever the desktop prefers. The setting belongs to the whole process, so
    // tests that switch to dark set light again at the end.
    static void setDark(bool dark) {
        adw_style_manager_set_color_scheme(
            adw_style_manager_get_default(),
            dark ? ADW_COLOR_SCHEME_FORCE_DARK : ADW_COLOR_SCHEME_FORCE_LIGHT);
    }
};

TEST_F(SecurityViews, TheLockCoverNamesTheUserAndTheDesktopsUserCheck) {
    TouchIDLockOverlayView overlay;
    // Read before configure is called, so this is the title the cover starts with.
    EXPECT_EQ(overlay.unlockTitle().raw(), "Unlock with " + std::string(DesktopWords::fingerprint));
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> email;
        const char* line;
    };
    // The e-mail decides: without one the line is empty even if a name is known, and an empty name
    // counts as none. The same cover is reused, so a line left over from an earlier case would
    // show up in the empty ones.
    const Case cases[] = {
        {"Sam Lind", "sam@quendra.test", "Sam Lind (sam@quendra.test)"},
        {std::nullopt, "sam@quendra.test", "sam@quendra.test"},
        {"", "sam@quendra.test", "sam@quendra.test"},
        {"Sam Lind", std::nullopt, ""},
        {"Sam Lind", "", ""},
        {std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        overlay.configure(BiometryKind::passcodeOnly, c.name, c.email);
        EXPECT_EQ(overlay.userLine(), c.line)
            << c.name.value_or("-") << " / " << c.email.value_or("-");
    }
    EXPECT_EQ(overlay.unlockTitle().raw(), "Unlock with " + std::string(DesktopWords::password));
}

TEST_F(SecurityViews, TheLockCoverStatusLineAndBusyButton) {
    TouchIDLockOverlayView overlay;
    int unlocks = 0;
    int signOuts = 0;
    overlay.onUnlockTapped = [&] { ++unlocks; };
    overlay.onSignOutTapped = [&] { ++signOuts; };

    overlay.setStatus("Authentication failed.", true);
    EXPECT_EQ(overlay.statusText(), "Authentication failed.");
    EXPECT_TRUE(overlay.statusIsError());
    overlay.setStatus("Unlock cancelled. Click the button above to try again.", false);
    EXPECT_FALSE(overlay.statusIsError());
    // Clearing the text has to work even when the error flag is passed along with it.
    overlay.setStatus("", true);
    EXPECT_EQ(overlay.statusText(), "");

    // Busy both dims the button and makes it insensitive, and the end of it has to undo both
    // before the clicks below.
    overlay.setBusy(true);
    EXPECT_NEAR(overlay.unlockButton().get_opacity(), 0.72, 0.01);
    EXPECT_FALSE(overlay.unlockButton().is_sensitive());
    overlay.setBusy(false);
    EXPECT_DOUBLE_EQ(overlay.unlockButton().get_opacity(), 1.0);
    click(overlay.unlockButton());
    click(overlay.signOutButton());
    EXPECT_EQ(unlocks, 1);
    EXPECT_EQ(signOuts, 1);
}

// Keys typed for real: the events come through the X server, as a user's would.
TEST_F(SecurityViews, ReturnOnTheLockCoverUnlocksExceptWhileBusy) {
    // xdotool finds the window by this title; the anchors in the search keep it from matching a
    // longer one.
    const std::string title = "Lock cover under test";
    Gtk::Window window;
    window.set_title(title);
    TouchIDLockOverlayView overlay;
    window.set_child(overlay);
    int unlocks = 0;
    overlay.onUnlockTapped = [&] { ++unlocks; };
    window.present();
    // The window has to be mapped before xdotool can find it, and active before keys reach it,
    // hence the two waits around the focus command.
    ASSERT_TRUE(test::runMainContextUntil([&] { return window.get_mapped(); }));
    ASSERT_TRUE(test::runCommandLine("xdotool search --name '^" + title + "$' windowfocus"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return window.is_active(); }));
    overlay.focusUnlockButton();

    const auto typeReturn = [] {
        ASSERT_TRUE(test::runCommandLine("xdotool key Return"));
        // The condition is never true, so this turns the loop for the full 500 ms. That gives a
        // key press time to arrive, and gives an unwanted unlock time to show itself.
        test::runMainContextUntil([] { return false; }, std::chrono::milliseconds(500));
    };
    typeReturn();
    EXPECT_EQ(unlocks, 1);
    overlay.setBusy(true);
    typeReturn();
    EXPECT_EQ(unlocks, 1) << "busy: Return sends nothing";
    overlay.setBusy(false);
    // Focus is moved away first, so the next Return proves that focusUnlockButton brings it back.
    // Otherwise the key would press Sign Out and the count would stay at 1.
    overlay.signOutButton().grab_focus();
    overlay.focusUnlockButton();
    typeReturn();
    EXPECT_EQ(unlocks, 2);
    // The cover is declared after the window and so is destroyed first; it has to leave the window
    // before that.
    window.unset_child();
}

TEST_F(SecurityViews, TheOfferBannerSaysSaveOrUpdateAndReportsItsAnswers) {
    QuickSignInOfferBannerView banner;
    std::vector<std::string> answers;
    banner.onAccept = [&] { answers.push_back("accept"); };
    // The flag separates "never" from "not now", which otherwise share one callback.
    banner.onDismiss = [&](bool permanently) {
        answers.push_back(permanently ? "never" : "not now");
    };

    const std::string keyring(DesktopWords::keyring);
    // The second argument says whether a saved login is being updated. The same banner is
    // configured twice, so the second call has to replace each text and hide the Never button.
    banner.configure(BiometryKind::touchID, false, "sam@quendra.test");
    EXPECT_EQ(banner.titleText().raw(),
              "Enable " + std::string(DesktopWords::fingerprint) + " Quick Sign-In?");
    EXPECT_EQ(banner.detailText().raw(), "Save sam@quendra.test in " + keyring + " so " +
                                             std::string(DesktopWords::fingerprintCheck) +
                                             " fills your sign-in automatically after timeouts.");
    EXPECT_EQ(banner.enableTitle(), "Enable");
    EXPECT_TRUE(banner.showsNeverButton());

    banner.configure(BiometryKind::passcodeOnly, true, "sam@quendra.test");
    EXPECT_EQ(banner.titleText().raw(),
              "Update saved " + std::string(DesktopWords::password) + " login?");
    EXPECT_EQ(banner.detailText().raw(),
              "Update the login stored in " + keyring + " for sam@quendra.test.");
    EXPECT_EQ(banner.enableTitle(), "Update Login");
    EXPECT_FALSE(banner.showsNeverButton()) << "an update offer never offers to stop asking";

    click(banner.enableButton());
    click(banner.notNowButton());
    // The button is hidden after the update offer, but the emitted signal still reaches it, so its
    // answer can be checked here as well.
    click(banner.neverButton());
    EXPECT_EQ(answers, (std::vector<std::string>{"accept", "not now", "never"}));
}

// The cover hides what it covers: over a page of large black-on-white text, the cover
// around its card shows no trace of the text, in light and dark.
TEST_F(SecurityViews, NoTextUnderTheLockCoverCanBeRead) {
    for (const bool dark : {false, true}) {
        setDark(dark);
        Gtk::Window window;
        window.set_default_size(900, 700);
        Gtk::Overlay stack;
        Gtk::Label page;
        std::string text;
        // Fourteen lines of text give the page strong contrast in the band that is measured below.
        for (int line = 0; line < 14; ++line) text += "RETIRE IN 8 YEARS  CHECK ISA ALLOWANCE\n";
        page.set_markup("<span size='xx-large' weight='heavy' foreground='black' "
                        "background='white'>" + text + "</span>");
        page.set_valign(Gtk::Align::START);
        page.set_halign(Gtk::Align::START);
        stack.set_child(page);
        TouchIDLockOverlayView cover;
        cover.set_visible(true);
        stack.add_overlay(cover);
        window.set_child(stack);
        window.present();
        // A width above 0 means the layout has run; before that there would be nothing to render.
        ASSERT_TRUE(test::runMainContextUntil([&] { return stack.get_width() > 0; }));

        const test::RenderedPixels pixels(stack);
        // The band above the card, across the whole width, where the page has text.
        double lightest = 0;
        // The two extremes start at the opposite ends, so the first pixel already sets them both.
        double darkest = 1;
        // Samples every third pixel, in rows 4, 7 and so on up to 88, keeping 4 pixels clear of
        // the left, right and top edges.
        for (int y = 4; y < 90; y += 3) {
            for (int x = 4; x < pixels.width() - 4; x += 3) {
                const Gdk::RGBA c = pixels.at(x, y);
                // The weights add up to 1, so white gives 1 and black gives 0.
                const double luminance =
                    0.2126 * c.get_red() + 0.7152 * c.get_green() + 0.0722 * c.get_blue();
                lightest = std::max(lightest, luminance);
                darkest = std::min(darkest, luminance);
            }
        }
        // The band may vary by less than 3 of 255 steps, about 0.012. Uncovered black text on
        // white would give a spread close to 1.
        EXPECT_LT(lightest - darkest, 3.0 / 255) << (dark ? "dark" : "light")
                                                 << ": the text shows through the cover";
        // The overlay stack is destroyed before the window, so it is taken out first.
        window.unset_child();
    }
    // Puts the process back to light for the tests that follow.
    setDark(false);
}

TEST_F(SecurityViews, SwitchingToDarkRecoloursTheCoverWithoutHidingIt) {
    setDark(false);
    TouchIDLockOverlayView overlay;
    overlay.set_visible(true);
    EXPECT_FALSE(overlay.has_css_class("dark"));
    setDark(true);
    // Read without turning the main loop, so the cover has to follow the change at once.
    EXPECT_TRUE(overlay.has_css_class("dark"));
    EXPECT_TRUE(overlay.get_visible());
    setDark(false);
    EXPECT_FALSE(overlay.has_css_class("dark"));
}

// Keys typed for real: Escape on the password dialog cancels it, as on any dialog.
TEST_F(SecurityViews, EscapeOnThePasswordDialogCancels) {
    std::vector<std::optional<std::string>> answers;
    auto* dialog = PasswordPromptDialog::present(
        nullptr, "unlock your session",
        [&](std::optional<std::string> password) { answers.push_back(std::move(password)); });
    // Replaces the dialog's own title with one that the search below can find without mistaking
    // another window for it.
    const std::string title = "Password dialog under test";
    dialog->set_title(title);
    // The X server learns the new title a moment after the window is mapped.
    ASSERT_TRUE(test::runMainContextUntil([&] {
        // The mapped check comes first, so the command is not run before there is a window. It is
        // then repeated until the search succeeds.
        return dialog->get_mapped() &&
               test::runCommandLine("xdotool search --name '^" + title + "$' windowfocus");
    }));
    ASSERT_TRUE(test::runMainContextUntil([&] { return dialog->is_active(); }));
    // With text in the field, a dialog that took Escape for a submit would answer "secret" instead
    // of nothing.
    ASSERT_TRUE(test::runCommandLine("xdotool type --delay 20 secret"));
    ASSERT_TRUE(test::runCommandLine("xdotool key Escape"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::optional<std::string>>{std::nullopt});
    // Lets work the dialog put off finish while the list its callback refers to still exists.
    test::drainMainContext();
}

TEST_F(SecurityViews, ThePasswordDialogAnswersOnceAndKeepsNothing) {
    std::vector<std::optional<std::string>> answers;
    auto* dialog = PasswordPromptDialog::present(
        nullptr, "unlock your session",
        [&](std::optional<std::string> password) { answers.push_back(std::move(password)); });
    EXPECT_EQ(dialog->messageText(),
              "Quendra is trying to unlock your session.\nEnter your password to allow this.");
    dialog->passwordEntry().set_text("correct horse");
    // The entry is read after submit and the dialog is used once more after that, so submitting
    // must not destroy it on the spot.
    Gtk::PasswordEntry& entry = dialog->passwordEntry();
    dialog->submit();
    EXPECT_EQ(entry.get_text(), "") << "the typed password does not stay in the dialog";
    // A cancel after the answer has been given must not add a second one.
    dialog->cancel();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), "correct horse");
    test::drainMainContext();

    // The list is emptied, so the count of 1 below belongs to the second dialog alone.
    answers.clear();
    dialog = PasswordPromptDialog::present(
        nullptr, "sign in as sam@quendra.test",
        [&](std::optional<std::string> password) { answers.push_back(std::move(password)); });
    dialog->close();
    // Checked without turning the loop, so closing has to answer before it returns.
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers.front(), std::nullopt) << "closing the dialog cancels";
    test::drainMainContext();
}

class SettingsWindow : public SecurityViews {
  protected:
    // The title of the preference row a switch sits in.
    static std::string rowTitle(Gtk::Switch& control) {
        // Walks up from the switch to the nearest enclosing preference row. A switch outside such
        // a row gives an empty title, which no test expects.
        GtkWidget* row = gtk_widget_get_ancestor(GTK_WIDGET(control.gobj()), ADW_TYPE_PREFERENCES_ROW);
        return row ? adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row)) : "";
    }

    // The settings are built on this store, so it has to be declared before them.
    MemoryKeyValueStore defaults;
    AppSettings settings{defaults};
    FakeCredentialStore store;
    FixedBiometry biometry;
};

TEST_F(SettingsWindow, TheSavedLoginDecidesTheSignInControls) {
    SettingsWindowController controller(settings, store, biometry);
    EXPECT_EQ(controller.window().get_title(), "Quendra Settings");
    const std::string keyring(DesktopWords::keyring);
    EXPECT_EQ(controller.keychainStatusLabel().get_text().raw(), "No login saved in " + keyring);
    EXPECT_FALSE(controller.removeLoginButton().is_sensitive());
    EXPECT_FALSE(controller.autoPromptCheckbox().is_sensitive());

    int credentialChanges = 0;
    controller.onCredentialsChanged = [&] { ++credentialChanges; };
    // Set beforehand so that the save has a refusal to clear.
    settings.setHasDeclinedQuickSignInOffer(true);
    // The blanks around both values are deliberate: the e-mail is stored trimmed, the password
    // exactly as typed.
    controller.saveLogin("  sam@quendra.test \n", " pass word ");
    EXPECT_EQ(credentialChanges, 1);
    EXPECT_FALSE(settings.hasDeclinedQuickSignInOffer()) << "saving by hand clears the decline";
    const auto loaded = store.load();
    // Refers into the loaded result, which is why that result has a name of its own and stays in
    // scope.
    const auto& saved = std::get<std::optional<StoredCredentials>>(loaded);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->email, "sam@quendra.test");
    EXPECT_EQ(saved->password, " pass word ") << "the password is kept as typed";
    EXPECT_EQ(controller.keychainStatusLabel().get_text().raw(),
              "Saved in " + keyring + " for sam@quendra.test");
    EXPECT_TRUE(controller.removeLoginButton().is_sensitive());
    EXPECT_TRUE(controller.autoPromptCheckbox().is_sensitive());

    // Removing the login counts as a change as well, but must not bring the declined state back.
    controller.removeSavedLogin();
    EXPECT_EQ(credentialChanges, 2);
    EXPECT_FALSE(store.savedEmail());
    EXPECT_FALSE(settings.hasDeclinedQuickSignInOffer());
    EXPECT_FALSE(controller.removeLoginButton().is_sensitive());
}

TEST_F(SettingsWindow, IncompleteOrFailedSavesAreRefusedWithTheirAlert) {
    SettingsWindowController controller(settings, store, biometry);
    int credentialChanges = 0;
    controller.onCredentialsChanged = [&] { ++credentialChanges; };
    controller.window().present();

    const std::pair<std::string, std::string> missing{
        "Missing Details", "Please enter both your email address and password."};
    // An e-mail made up of blanks counts as missing, just like an empty password.
    controller.saveLogin("   \n", "secret");
    EXPECT_EQ(controller.visibleAlert(), missing);
    controller.saveLogin("sam@quendra.test", "");
    EXPECT_EQ(controller.visibleAlert(), missing);

    // The details are complete this time, so the save gets past the check on them and meets the
    // error set in the store.
    store.saveError = KeychainStoreError::osStatus(-25308);
    controller.saveLogin("sam@quendra.test", "secret");
    ASSERT_TRUE(controller.visibleAlert());
    EXPECT_EQ(controller.visibleAlert()->first, "Could Not Save Login");
    EXPECT_EQ(controller.visibleAlert()->second, KeychainStoreError::osStatus(-25308).text());

    store.saveError.reset();
    // Put straight into the store, past the controller, so there is a login to remove without a
    // change being reported.
    store.storeLogin("sam@quendra.test", "secret");
    store.removeError = KeychainStoreError::osStatus(-25291);
    controller.removeSavedLogin();
    EXPECT_EQ(controller.visibleAlert()->first, "Could Not Remove Login");
    // None of the four refused actions, three saves and one removal, may report a change.
    EXPECT_EQ(credentialChanges, 0);
}

TEST_F(SettingsWindow, TheSaveDialogPrefillsTheKnownEmailAndFocusesThePassword) {
    // The store is empty here, so the prefilled address can come only from the settings.
    settings.setLastKnownUserEmail("sam@quendra.test");
    SettingsWindowController controller(settings, store, biometry);
    controller.window().present();
    controller.presentSaveDialog();
    auto fields = controller.visibleSaveDialog();
    ASSERT_TRUE(fields);
    EXPECT_EQ(fields->email->get_text(), "sam@quendra.test");
    // A password entry may hand the focus to the text widget inside it, and has_focus also depends
    // on the window being active. Any of the three forms is accepted.
    EXPECT_TRUE(
        fields->password->has_focus() || fields->password->is_focus() ||
        gtk_widget_has_focus(gtk_widget_get_first_child(GTK_WIDGET(fields->password->gobj()))));
}

// The check is named by what the desktop will ask for, and the note says where the login
// is kept, who can read it and when it is filled.
TEST_F(SettingsWindow, TextsNameTheUserCheckAndTheLoginKeyring) {
    const std::string host(AppConfig::adviserHost());
    const std::pair<BiometryKind, std::string_view> kinds[] = {
        {BiometryKind::touchID, DesktopWords::fingerprintCheck},
        {BiometryKind::passcodeOnly, DesktopWords::passwordCheck},
    };
    for (const auto& [kind, phrase] : kinds) {
        // Set before the controller is built, since each pass checks the texts of a fresh window.
        biometry.kind = kind;
        SettingsWindowController controller(settings, store, biometry);
        const std::string check(phrase);
        EXPECT_EQ(rowTitle(controller.lockEnabledCheckbox()),
                  "Require " + check + " when reopening or waking");
        EXPECT_EQ(rowTitle(controller.autoPromptCheckbox()),
                  "Prompt for " + check + " automatically on the sign-in screen");
        EXPECT_EQ(controller.privacyNote().get_text().raw(),
                  "Your email and password are stored in " + std::string(DesktopWords::keyring) +
                      ", encrypted with your desktop login, and are only filled into the sign-in "
                      "page of " +
                      host + " after " + check +
                      " is checked. While the keyring is unlocked, any program running as you "
                      "can ask it for them.");
        // The accessor returns a plain button, but the label text belongs to the derived type,
        // hence the cast.
        EXPECT_EQ(static_cast<QDPillButton&>(controller.lockNowButton()).labelText.raw(),
                  "Lock Now (" + std::string(DesktopWords::lockShortcut.label) + ")");
    }
}

TEST_F(SettingsWindow, ControlsWriteTheSettingsAndReportToTheApp) {
    SettingsWindowController controller(settings, store, biometry);

    // Position 2 in the list stands for the 30-minute policy, so reordering the entries would
    // break this mapping.
    adw_combo_row_set_selected(controller.autoLockPopup(), 2);
    EXPECT_EQ(settings.autoLockPolicy(), AutoLockPolicy::after30Minutes);
    controller.lockEnabledCheckbox().set_active(false);
    EXPECT_FALSE(settings.touchIDLockEnabled());
    EXPECT_FALSE(gtk_widget_is_sensitive(GTK_WIDGET(controller.autoLockPopup())));
    controller.lockEnabledCheckbox().set_active(true);
    EXPECT_TRUE(gtk_widget_is_sensitive(GTK_WIDGET(controller.autoLockPopup())));
    // Turning the lock off disables the choice but must not reset it.
    EXPECT_EQ(adw_combo_row_get_selected(controller.autoLockPopup()), 2u) << "the stored policy comes back";

    std::vector<bool> toolbar;
    controller.onToolbarVisibilityChanged = [&](bool visible) { toolbar.push_back(visible); };
    controller.showToolbarCheckbox().set_active(false);
    EXPECT_FALSE(settings.showToolbar());
    EXPECT_EQ(toolbar, std::vector<bool>{false});
    // Flips whatever the default is, because setting a switch to the state it already has would
    // not trigger a change.
    controller.openInTabsCheckbox().set_active(!settings.openLinksInTabs());
    EXPECT_EQ(settings.openLinksInTabs(), controller.openInTabsCheckbox().get_active());

    // Lock Now closes the window before the app locks.
    controller.show();
    // Starts as true, so the test also fails if the callback never runs.
    bool windowWasShownAtLock = true;
    controller.onLockNowRequested = [&] {
        windowWasShownAtLock = controller.window().get_visible();
    };
    click(controller.lockNowButton());
    EXPECT_FALSE(windowWasShownAtLock);
}

// A control that cannot be used now is dimmed once, to the remove button's 45 %, and stays
// readable; an unavailable switch shows no choice that does not apply.
TEST_F(SettingsWindow, UnavailableControlsAreDimmedOnceAndShowNoChoice) {
    BrandResources::installStyleSheet();
    // The stored choice is on while no login is saved, which is the conflict this test looks at.
    settings.setAutoPromptQuickSignIn(true);
    SettingsWindowController controller(settings, store, biometry);
    controller.window().present();
    ASSERT_TRUE(test::runMainContextUntil(
        [&] { return controller.removeLoginButton().get_width() > 0; }));

    // Drawn over nothing, the remove button's border and title are opaque colours seen
    // through the opacity the button is drawn with.
    const auto drawnOpacity = [&] {
        // The row is rendered, not the button alone, so the button's bounds are taken in the row's
        // coordinates to find its pixels.
        Gtk::Widget& button = controller.removeLoginButton();
        Gtk::Widget& row = *button.get_parent();
        graphene_rect_t bounds;
        // If the bounds cannot be computed, 0 is returned, which fails both comparisons below.
        if (!gtk_widget_compute_bounds(button.gobj(), row.gobj(), &bounds)) return 0.0;
        const test::RenderedPixels pixels(row);
        double strongest = 0;
        for (int y = static_cast<int>(bounds.origin.y); y < bounds.origin.y + bounds.size.height; ++y) {
            // The strongest alpha is taken because gaps and smoothed edges are fainter than the
            // solid parts of the border and title.
            for (int x = static_cast<int>(bounds.origin.x); x < bounds.origin.x + bounds.size.width; ++x)
                strongest = std::max(strongest, static_cast<double>(pixels.at(x, y).get_alpha()));
        }
        return strongest;
    };
    for (const bool dark : {false, true}) {
        setDark(dark);
        // Gives the new colour scheme a chance to take effect before the pixels are read.
        test::drainMainContext();
        EXPECT_FALSE(controller.removeLoginButton().is_sensitive());
        // Accepts 0.39 to 0.51. Dimming applied twice would give 0.45 times 0.45, about 0.20, and
        // fail.
        EXPECT_NEAR(drawnOpacity(), 0.45, 0.06) << (dark ? "dark" : "light");
        EXPECT_FALSE(controller.autoPromptCheckbox().is_sensitive());
        EXPECT_FALSE(controller.autoPromptCheckbox().get_active())
            << "without a saved login the prompt cannot happen";
    }
    // The switch was set to off by the window, not by the user, so that must not be written back
    // as a choice.
    EXPECT_TRUE(settings.autoPromptQuickSignIn()) << "showing it off does not change it";

    controller.saveLogin("sam@quendra.test", "secret");
    EXPECT_TRUE(controller.removeLoginButton().is_sensitive());
    EXPECT_NEAR(drawnOpacity(), 1.0, 0.02);
    EXPECT_TRUE(controller.autoPromptCheckbox().is_sensitive());
    EXPECT_TRUE(controller.autoPromptCheckbox().get_active()) << "the stored choice is back";
    setDark(false);
}

// The window is built from the desktop's own preference widgets: each group titled as the
// section it holds, each on/off choice a row with a switch, the policy a combo row.
TEST_F(SettingsWindow, SectionsAreTheDesktopsPreferenceGroupsAndRows) {
    SettingsWindowController controller(settings, store, biometry);
    // The heading the group shows above its rows.
    const std::function<std::string(GtkWidget*)> heading = [&](GtkWidget* widget) {
        if (GTK_IS_LABEL(widget) && gtk_widget_has_css_class(widget, "heading"))
            return std::string(gtk_label_get_text(GTK_LABEL(widget)));
        for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
             child = gtk_widget_get_next_sibling(child)) {
            // Stops at the first child that yields a heading, so labels further down in the rows
            // are not considered.
            if (std::string found = heading(child); !found.empty()) return found;
        }
        return std::string();
    };
    // Finds the nearest group around a widget. One outside any group gives an empty string, which
    // fails the comparison with the expected title.
    const auto groupOf = [&](GtkWidget* widget) {
        GtkWidget* group = gtk_widget_get_ancestor(widget, ADW_TYPE_PREFERENCES_GROUP);
        return group ? heading(group) : std::string();
    };
    const std::string keyring(DesktopWords::keyringTitle);
    // Holds pointers because the switches belong to the controller and are only looked at here.
    const std::pair<Gtk::Switch*, std::string> switches[] = {
        {&controller.lockEnabledCheckbox(), "App Lock"},
        {&controller.autoPromptCheckbox(), "Quick Sign-In (" + keyring + ")"},
        {&controller.openInTabsCheckbox(), "Window & Navigation"},
        {&controller.showToolbarCheckbox(), "Window & Navigation"},
    };
    for (const auto& [control, group] : switches) {
        // Being an action row is checked apart from the group, since a bare switch placed in the
        // right group would pass the other test.
        EXPECT_NE(gtk_widget_get_ancestor(GTK_WIDGET(control->gobj()), ADW_TYPE_ACTION_ROW), nullptr);
        EXPECT_EQ(groupOf(GTK_WIDGET(control->gobj())), group);
    }
    EXPECT_EQ(rowTitle(controller.openInTabsCheckbox()),
              "Open calculators and internal links in tabs");
    EXPECT_EQ(rowTitle(controller.showToolbarCheckbox()), "Show top navigation bar");
    EXPECT_TRUE(ADW_IS_COMBO_ROW(controller.autoLockPopup()));
    EXPECT_STREQ(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(controller.autoLockPopup())),
                 "Auto-lock:");
    EXPECT_EQ(groupOf(GTK_WIDGET(controller.autoLockPopup())), "App Lock");
    EXPECT_EQ(groupOf(GTK_WIDGET(controller.removeLoginButton().gobj())),
              "Quick Sign-In (" + keyring + ")");
}

}  // namespace
}  // namespace quendra
