/*
 * Translates between typed preferences and the JSON values in the key-value store. Getters go
 * through shared helpers that tolerate bad data: a value of the wrong kind reads as false, absent
 * or the default policy instead of raising an error. Each getter names its own default, so a
 * preference that was never written still has a defined value without anything being stored for
 * it.
 */
#include "core/configuration/app_settings.hpp"

#include <algorithm>
#include <charconv>

namespace quendra {
namespace {

// The usual conversion of a stored value to a boolean: numbers are true when non-zero,
// strings when they say yes/true or hold a non-zero integer; anything else is false.
bool asBoolean(const nlohmann::json& value) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0;
    if (!value.is_string()) return false;
    std::string text = value.get<std::string>();
    // Case is folded so that "YES" and "True" match. The lambda takes unsigned char because
    // std::tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (text == "yes" || text == "true") return true;
    long long number = 0;
    // Parsing stops at the first non-digit, so "12abc" counts as 12 and is true, while "0", "" and
    // " 5" are false. A number too large for long long reports an error and is false as well.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return error == std::errc{} && end != text.data() && number != 0;
}

}  // namespace

// The default applies only when the key is absent. A stored value that makes no sense as a
// boolean, such as "maybe", reads as false even where the default is true.
bool AppSettings::boolValue(const char* key, bool whenMissing) const {
    const auto stored = defaults_.value(key);
    return stored ? asBoolean(*stored) : whenMissing;
}

std::optional<std::string> AppSettings::stringValue(const char* key) const {
    const auto stored = defaults_.value(key);
    if (!stored || !stored->is_string()) return std::nullopt;
    return stored->get<std::string>();
}

// An absent value removes the key, so the next read is absent too; an empty string is stored and
// read back as an empty string.
void AppSettings::setOptionalString(const char* key, const std::optional<std::string>& value) {
    if (value) {
        defaults_.setValue(key, *value);
    } else {
        defaults_.removeValue(key);
    }
}

bool AppSettings::touchIDLockEnabled() const { return boolValue(touchIDLockEnabledKey, true); }
void AppSettings::setTouchIDLockEnabled(bool enabled) { defaults_.setValue(touchIDLockEnabledKey, enabled); }

AutoLockPolicy AppSettings::autoLockPolicy() const {
    const auto raw = stringValue(autoLockPolicyKey);
    if (!raw) return AutoLockPolicy::onReopenAndWake;
    // Missing, non-string and unrecognised values all end in the same default policy.
    return auto_lock_policy::fromRawValue(*raw).value_or(AutoLockPolicy::onReopenAndWake);
}

void AppSettings::setAutoLockPolicy(AutoLockPolicy policy) {
    defaults_.setValue(autoLockPolicyKey, std::string(auto_lock_policy::rawValue(policy)));
}

bool AppSettings::autoPromptQuickSignIn() const { return boolValue(autoPromptQuickSignInKey, true); }
void AppSettings::setAutoPromptQuickSignIn(bool enabled) { defaults_.setValue(autoPromptQuickSignInKey, enabled); }

bool AppSettings::hasDeclinedQuickSignInOffer() const { return boolValue(hasDeclinedQuickSignInOfferKey, false); }
void AppSettings::setHasDeclinedQuickSignInOffer(bool declined) {
    defaults_.setValue(hasDeclinedQuickSignInOfferKey, declined);
}

bool AppSettings::openLinksInTabs() const { return boolValue(openLinksInTabsKey, true); }
void AppSettings::setOpenLinksInTabs(bool enabled) { defaults_.setValue(openLinksInTabsKey, enabled); }

bool AppSettings::showToolbar() const { return boolValue(showToolbarKey, true); }
void AppSettings::setShowToolbar(bool shown) { defaults_.setValue(showToolbarKey, shown); }

std::optional<std::string> AppSettings::lastKnownUserEmail() const { return stringValue(lastKnownUserEmailKey); }
void AppSettings::setLastKnownUserEmail(const std::optional<std::string>& email) {
    setOptionalString(lastKnownUserEmailKey, email);
}

std::optional<std::string> AppSettings::lastKnownUserName() const { return stringValue(lastKnownUserNameKey); }
void AppSettings::setLastKnownUserName(const std::optional<std::string>& name) {
    setOptionalString(lastKnownUserNameKey, name);
}

std::optional<WindowFrame> AppSettings::mainWindowFrame() const {
    const auto stored = defaults_.value(mainWindowFrameKey);
    return stored ? WindowFrame::fromJSON(*stored) : std::nullopt;
}

void AppSettings::setMainWindowFrame(const WindowFrame& frame) {
    defaults_.setValue(mainWindowFrameKey, frame.toJSON());
}

}  // namespace quendra
