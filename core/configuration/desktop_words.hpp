#pragma once

#include <string_view>

namespace quendra {

// The names the app's texts give to what the desktop provides: the user check, the secret
// store, the settings and packages the Adviser is sent to, the computer itself and the
// chords the app binds. Every text that names one of them reads it here, and so do the
// tests of those texts.
struct DesktopWords {
    DesktopWords() = delete;

    // The user check, by what the desktop will ask for: a fingerprint when the fingerprint
    // daemon has one of the user's fingers enrolled (the password stays its fallback), else
    // the login password. Titles ("Unlock with Fingerprint"), then sentences ("Require your
    // password or fingerprint when reopening or waking").
    static constexpr std::string_view fingerprint = "Fingerprint";
    static constexpr std::string_view password = "Password";
    static constexpr std::string_view fingerprintCheck = "your password or fingerprint";
    static constexpr std::string_view passwordCheck = "your password";
    // The user check as a whole, when there is no way to make it.
    static constexpr std::string_view desktopAuthentication = "Desktop authentication";

    // The desktop's Secret Service collection that keeps the saved login: in a sentence
    // ("Saved in your login keyring for …"), as a title, and as a short name ("Save to
    // Keyring", "Keyring error: …").
    static constexpr std::string_view keyring = "your login keyring";
    static constexpr std::string_view keyringTitle = "Login Keyring";
    static constexpr std::string_view keyringShort = "Keyring";

    // The desktop's sound settings, which the meeting drawer's button opens: where the
    // microphone and the sound output are switched on and chosen.
    static constexpr std::string_view soundSettings = "Sound Settings";
    // The speech recogniser and the package of the English model it transcribes with.
    static constexpr std::string_view speechEngine = "PocketSphinx";
    static constexpr std::string_view speechModelPackage = "pocketsphinx-en-us";

    // The machine ("this computer", "computer wake"), the app ("your Quendra desktop app")
    // and the system it is made for ("Native Linux app").
    static constexpr std::string_view computer = "computer";
    static constexpr std::string_view desktopApp = "desktop app";
    static constexpr std::string_view operatingSystem = "Linux";

    // A chord as texts show it, with the accelerator the main menu binds it to, so that
    // what a text names is what the keys do.
    struct Shortcut {
        std::string_view accelerator;
        std::string_view label;
    };
    static constexpr Shortcut lockShortcut{"<Primary><Shift>l", "Ctrl+Shift+L"};
    static constexpr Shortcut reloadShortcut{"<Primary>r", "Ctrl+R"};
    static constexpr Shortcut meetingDrawerShortcut{"<Primary><Shift>m", "Ctrl+Shift+M"};
    static constexpr Shortcut settingsShortcut{"<Primary>comma", "Ctrl+,"};
};

}  // namespace quendra
