/*
 * Checks in one table that two biometry kinds give the expected display name, check phrase and
 * symbol; the words come from DesktopWords, so the test follows a change of wording there, while
 * the symbol names are pinned as literals.
 */
#include "core/security/biometry_kind.hpp"

#include <gtest/gtest.h>

#include "core/configuration/desktop_words.hpp"

namespace quendra {
namespace {

TEST(BiometryKindTest, EachKindIsNamedByWhatTheUserCheckWillAskFor) {
    struct Case {
        BiometryKind kind;
        std::string_view name;
        std::string_view phrase;
        std::string_view symbol;
    };
    const Case cases[] = {
        {BiometryKind::touchID, DesktopWords::fingerprint, DesktopWords::fingerprintCheck,
         "touchid"},
        {BiometryKind::passcodeOnly, DesktopWords::password, DesktopWords::passwordCheck,
         "lock.shield"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(biometry_kind::displayName(c.kind), c.name);
        EXPECT_EQ(biometry_kind::checkPhrase(c.kind), c.phrase);
        EXPECT_EQ(biometry_kind::sfSymbolName(c.kind), c.symbol);
    }
}

}  // namespace
}  // namespace quendra
