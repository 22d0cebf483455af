/*
 * Checks how a select field picks its option and which text it shows for it. The state keeps a
 * list of options and a selected id separately, so the id may be one that the list does not hold.
 * setOptions settles the id when a list arrives, select sets it directly, and valueText looks it
 * up in the list, with the first title, a loading text or a dash to fall back on.
 */
#include "core/widgets/qd_select_field_state.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Id = std::optional<std::string>;
using Options = std::vector<QDSelectOption>;

// An option without an id is a real entry that can be chosen, so a selected id of nullopt can mean
// this entry as well as no choice.
const QDSelectOption noClient{std::nullopt, "No client"};
const QDSelectOption ada{"c-ada", "Ada Lovelace"};
const QDSelectOption alan{"c-alan", "Alan Turing"};

TEST(QDSelectOptionTest, IdsMatchWhenBothAbsentOrEqualIgnoringCase) {
    struct Case {
        Id a;
        Id b;
        bool match;
    };
    // Letter case is ignored beyond ASCII too, so É matches é. An empty id is still an id and does
    // not match an absent one.
    const Case cases[] = {
        {std::nullopt, std::nullopt, true}, {"c-ada", "C-ADA", true},
        {"ÉCOLE-1", "école-1", true},       {"c-ada", std::nullopt, false},
        {std::nullopt, "c-ada", false},     {"c-ada", "c-alan", false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QDSelectOption::idsMatch(c.a, c.b), c.match)
            << c.a.value_or("<none>") << " / " << c.b.value_or("<none>");
    }
    // Equality of whole options is stricter than idsMatch: two absent ids are equal, but "a" and
    // "A" are not.
    EXPECT_EQ((QDSelectOption{std::nullopt, "x"}), (QDSelectOption{std::nullopt, "x"}));
    EXPECT_NE((QDSelectOption{"a", "x"}), (QDSelectOption{"A", "x"}));
}

TEST(QDSelectFieldStateTest, SetOptionsChoosesByGivenIdThenPreservationThenFirstOption) {
    struct Case {
        const char* name;
        Id current;
        Options options;
        Id given;
        bool preserve;
        Id expected;
        std::string value;
    };
    // The selected id and the shown text can part ways: "c-gone" stays selected while the text
    // falls back to Ada Lovelace. A preserved id keeps its own spelling, so "C-ALAN" is not
    // rewritten to the option's "c-alan". With preserve set, a choice of nullopt stays nullopt
    // even when the first option has an id.
    const Case cases[] = {
        {"a given id wins over preservation",
         "c-ada",
         {noClient, ada, alan},
         "c-alan",
         true,
         "c-alan",
         "Alan Turing"},
        {"a given id unknown to the list is kept, the first title shows",
         std::nullopt,
         {ada, alan},
         "c-gone",
         false,
         "c-gone",
         "Ada Lovelace"},
        {"preserve keeps a match in other letter case",
         "C-ALAN",
         {noClient, ada, alan},
         std::nullopt,
         true,
         "C-ALAN",
         "Alan Turing"},
        {"preserve moves a missing choice to the first option",
         "c-gone",
         {ada, alan},
         std::nullopt,
         true,
         "c-ada",
         "Ada Lovelace"},
        {"preserve moves a missing choice to a first option without id",
         "c-gone",
         {noClient, ada},
         std::nullopt,
         true,
         std::nullopt,
         "No client"},
        {"preserve clears the choice for an empty list",
         "c-ada",
         {},
         std::nullopt,
         true,
         std::nullopt,
         "\u2014"},
        {"preserve leaves no choice as none",
         std::nullopt,
         {ada, alan},
         std::nullopt,
         true,
         std::nullopt,
         "Ada Lovelace"},
        {"without preserve the first option is chosen",
         "c-alan",
         {ada, alan},
         std::nullopt,
         false,
         "c-ada",
         "Ada Lovelace"},
        {"without preserve an empty list chooses nothing",
         "c-alan",
         {},
         std::nullopt,
         false,
         std::nullopt,
         "\u2014"},
    };
    for (const auto& c : cases) {
        QDSelectFieldState state;
        // Sets the earlier choice while the list is still empty, so select has to take an id that
        // no option has yet.
        state.select(c.current);
        state.setOptions(c.options, c.given, c.preserve);
        EXPECT_EQ(state.selectedId(), c.expected) << c.name;
        EXPECT_EQ(state.valueText(), c.value) << c.name;
        EXPECT_EQ(state.options(), c.options) << c.name;
    }
}

TEST(QDSelectFieldStateTest, ValueTextFallsBackToFirstTitleThenLoadingOrDash) {
    QDSelectFieldState state;
    EXPECT_EQ(state.valueText(), "\u2014");
    state.setLoading(true);
    EXPECT_EQ(state.valueText(), "Loading\u2026");

    // The drawer's lists always carry a fixed entry without id: it shows, even while loading.
    state.setOptions({noClient}, std::nullopt, true);
    EXPECT_EQ(state.selectedId(), std::nullopt);
    EXPECT_EQ(state.valueText(), "No client");

    state.setOptions({noClient, ada, alan}, std::nullopt, true);
    state.select("C-ADA");
    EXPECT_EQ(state.valueText(), "Ada Lovelace");
    state.select("c-unknown");
    // An unknown id falls back to the first title, not to the option that was selected before it.
    EXPECT_EQ(state.valueText(), "No client");

    // Duplicated ids show the first of them.
    state.setOptions({ada, {"C-Ada", "Ada (second record)"}}, "c-ada", false);
    // Both entries match "c-ada" because letter case is ignored, so their order in the list
    // decides.
    EXPECT_EQ(state.valueText(), "Ada Lovelace");
}

}  // namespace
}  // namespace quendra
