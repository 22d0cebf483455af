#pragma once

#include <optional>
#include <string>

#include "core/configuration/auto_lock_policy.hpp"
#include "core/configuration/key_value_store.hpp"
#include "core/configuration/window_frame.hpp"

namespace quendra {

// The Adviser's preferences. Nothing is cached: every read and write goes to the store,
// so every holder of the same store sees a write at once.
class AppSettings {
public:
    explicit AppSettings(KeyValueStore& defaults) : defaults_(defaults) {}

    bool touchIDLockEnabled() const;
    void setTouchIDLockEnabled(bool enabled);
    AutoLockPolicy autoLockPolicy() const;
    void setAutoLockPolicy(AutoLockPolicy policy);
    bool autoPromptQuickSignIn() const;
    void setAutoPromptQuickSignIn(bool enabled);
    bool hasDeclinedQuickSignInOffer() const;
    void setHasDeclinedQuickSignInOffer(bool declined);
    bool openLinksInTabs() const;
    void setOpenLinksInTabs(bool enabled);
    bool showToolbar() const;
    void setShowToolbar(bool shown);
    std::optional<std::string> lastKnownUserEmail() const;
    void setLastKnownUserEmail(const std::optional<std::string>& email);
    std::optional<std::string> lastKnownUserName() const;
    void setLastKnownUserName(const std::optional<std::string>& name);
    // The primary window's last frame; absent when none was saved or the stored value is
    // not a frame.
    std::optional<WindowFrame> mainWindowFrame() const;
    void setMainWindowFrame(const WindowFrame& frame);

    static constexpr const char* touchIDLockEnabledKey = "qd.settings.touchIDLockEnabled";
    static constexpr const char* autoLockPolicyKey = "qd.settings.autoLockPolicy";
    static constexpr const char* autoPromptQuickSignInKey = "qd.settings.autoPromptQuickSignIn";
    static constexpr const char* hasDeclinedQuickSignInOfferKey = "qd.settings.hasDeclinedQuickSignInOffer";
    static constexpr const char* openLinksInTabsKey = "qd.settings.openLinksInTabs";
    static constexpr const char* showToolbarKey = "qd.settings.showToolbar";
    static constexpr const char* lastKnownUserEmailKey = "qd.settings.lastKnownUserEmail";
    static constexpr const char* lastKnownUserNameKey = "qd.settings.lastKnownUserName";
    static constexpr const char* mainWindowFrameKey = "qd.window.frame";

private:
    bool boolValue(const char* key, bool whenMissing) const;
    std::optional<std::string> stringValue(const char* key) const;
    void setOptionalString(const char* key, const std::optional<std::string>& value);

    KeyValueStore& defaults_;
};

}  // namespace quendra
