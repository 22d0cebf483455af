/*
 * Rebuilds the chord a person reads from each shortcut's accelerator and compares it with the
 * label shown, so that the two cannot drift apart. chordOf takes the leading modifiers off one by
 * one and then spells the key that remains.
 */
#include "core/configuration/desktop_words.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace quendra {
namespace {

// An accelerator in GTK's notation ("<Primary><Shift>l") as the chord a person presses
// ("Ctrl+Shift+L"), modifiers in the order written.
std::string chordOf(std::string_view accelerator) {
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> modifiers{
        {{"<Primary>", "Ctrl+"}, {"<Alt>", "Alt+"}, {"<Shift>", "Shift+"}}};
    // Keys whose accelerator name is a word while the label shows the character.
    constexpr std::array<std::pair<std::string_view, std::string_view>, 3> keys{
        {{"comma", ","}, {"bracketleft", "["}, {"bracketright", "]"}}};
    std::string chord;
    while (accelerator.starts_with('<')) {
        const auto modifier = std::find_if(modifiers.begin(), modifiers.end(), [&](const auto& m) {
            return accelerator.starts_with(m.first);
        });
        // Nothing would be removed for an unknown modifier, so the loop would not end without this
        // return. The text then fails the comparison and tells why.
        if (modifier == modifiers.end()) return "unknown modifier in " + std::string(accelerator);
        chord += modifier->second;
        accelerator.remove_prefix(modifier->first.size());
    }
    const auto named = std::find_if(keys.begin(), keys.end(),
                                    [&](const auto& key) { return key.first == accelerator; });
    if (named != keys.end()) return chord + std::string(named->second);
    // The cast matters because std::toupper is undefined for negative values, which a plain char
    // can hold.
    if (accelerator.size() == 1)
        return chord + static_cast<char>(std::toupper(static_cast<unsigned char>(accelerator[0])));
    // Longer key names without an entry above stay as they are, for example "F5".
    return chord + std::string(accelerator);
}

TEST(DesktopWordsTest, EveryChordShownIsTheOneItsAcceleratorBinds) {
    // Written out by hand: a new shortcut is checked once it is added here.
    const std::array<DesktopWords::Shortcut, 4> shown{
        DesktopWords::lockShortcut, DesktopWords::reloadShortcut,
        DesktopWords::meetingDrawerShortcut, DesktopWords::settingsShortcut};
    for (const DesktopWords::Shortcut& shortcut : shown) {
        EXPECT_EQ(chordOf(shortcut.accelerator), shortcut.label) << shortcut.accelerator;
    }
}

}  // namespace
}  // namespace quendra
