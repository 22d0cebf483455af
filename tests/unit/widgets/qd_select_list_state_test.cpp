/*
 * Tests how a select list's state turns options, a selected id, a loading flag and a search text
 * into filtered rows, a status line and a popover height. The state is built first, then filtered
 * with applyFilter, and the results are read back through its accessors. Two tests run tables of
 * cases; the last one changes a single state step by step, so its checks depend on their order.
 */
#include "core/widgets/qd_select_list_state.hpp"

#include <gtest/gtest.h>

namespace quendra {
namespace {

using Options = std::vector<QDSelectOption>;

// The entry without an id stands for no selection, yet the search treats its title like that of
// other options.
const QDSelectOption noClient{std::nullopt, "No client"};

// The count includes the fixed entry, so 3 gives "No client", "Client 1" and "Client 2". A count
// of 0 still returns the fixed entry.
Options numberedClients(int count) {
    Options options{noClient};
    for (int i = 1; i < count; ++i) {
        options.push_back({"c-" + std::to_string(i), "Client " + std::to_string(i)});
    }
    return options;
}

std::vector<std::string> filteredTitles(const QDSelectListState& state) {
    std::vector<std::string> titles;
    for (std::size_t row = 0; row < state.filteredIndices().size(); ++row) {
        // filteredOption takes a position among the filtered rows, not an index into the full
        // option list.
        titles.push_back(state.filteredOption(row).title);
    }
    return titles;
}

TEST(QDSelectListStateTest, FilterTrimsLowerCasesAndMatchesAnywhereInOrder) {
    const Options options{noClient,
                          {"c-1", "Margaret Hamilton"},
                          {"c-2", "Hamish Brown"},
                          {"c-3", "Grace Hopper"},
                          {"c-4", "ÉMILE ZOLA"},
                          {"c-5", "Straße Holdings"}};
    struct Case {
        const char* search;
        std::vector<std::string> titles;
    };
    // Blank searches keep every option. "émile" finds "ÉMILE ZOLA", so lower-casing must reach
    // beyond ASCII, but "STRASSE" must not find "Straße" because ß is not expanded to ss.
    const Case cases[] = {
        {"",
         {"No client", "Margaret Hamilton", "Hamish Brown", "Grace Hopper", "ÉMILE ZOLA",
          "Straße Holdings"}},
        {" \t\n ",
         {"No client", "Margaret Hamilton", "Hamish Brown", "Grace Hopper", "ÉMILE ZOLA",
          "Straße Holdings"}},
        // Three letters in the middle of one title and at the start of another.
        {"HAM", {"Margaret Hamilton", "Hamish Brown"}},
        {"  ham\n", {"Margaret Hamilton", "Hamish Brown"}},
        {"émile", {"ÉMILE ZOLA"}},
        {"STRASSE", {}},
        {"straße", {"Straße Holdings"}},
        {"client", {"No client"}},
        {"zzz", {}},
    };
    // One state serves all cases, so each filter has to start again from the full list: "straße"
    // must find its row right after "STRASSE" left none.
    QDSelectListState state(options, std::nullopt, false, true);
    for (const auto& c : cases) {
        state.applyFilter(c.search);
        EXPECT_EQ(filteredTitles(state), c.titles) << '"' << c.search << '"';
        // The static function gets the raw search text too, so it has to trim and lower-case just
        // as applyFilter does.
        EXPECT_EQ(QDSelectListState::matchingIndices(options, c.search), state.filteredIndices());
    }
}

TEST(QDSelectListStateTest, StatusLineAndHeightFollowLoadingAndMatches) {
    struct Case {
        const char* name;
        Options options;
        bool loading;
        bool search;
        const char* filter;
        std::optional<std::string> status;
        // Rows count 34 each, from one to eight, plus 16, plus 34 with a search box and 24 when
        // loading or showing a status. Eight rows with both give 272 + 16 + 34 + 24 = 346, which
        // is capped at 340.
        double height;
    };
    const Case cases[] = {
        {"three options with a search box", numberedClients(3), false, true, "", std::nullopt,
         3 * 34 + 16 + 34},
        {"twenty options show eight rows", numberedClients(20), false, true, "", std::nullopt,
         8 * 34 + 16 + 34},
        {"loading with only the fixed entry",
         {noClient},
         true,
         true,
         "",
         "Loading from Quendra\u2026",
         34 + 16 + 34 + 24},
        {"loading with nothing at all",
         {},
         true,
         true,
         "",
         "Loading from Quendra\u2026",
         34 + 16 + 34 + 24},
        {"loading with real options shows them, with room for the status", numberedClients(3), true,
         true, "", std::nullopt, 3 * 34 + 16 + 34 + 24},
        {"no match", numberedClients(20), false, true, "nobody", "No matching results",
         34 + 16 + 34 + 24},
        {"empty list, not loading", {}, false, false, "", "No matching results", 34 + 16 + 24},
        {"without a search box", numberedClients(3), false, false, "", std::nullopt, 3 * 34 + 16},
        {"one match", numberedClients(20), false, true, "client 19", std::nullopt, 34 + 16 + 34},
        {"eight rows, search and status are held to 340", numberedClients(500), true, true, "",
         std::nullopt, 340},
    };
    for (const auto& c : cases) {
        QDSelectListState state(c.options, std::nullopt, c.loading, c.search);
        state.applyFilter(c.filter);
        EXPECT_EQ(state.statusText(), c.status) << c.name;
        EXPECT_DOUBLE_EQ(state.popoverHeight(), c.height) << c.name;
    }
}

TEST(QDSelectListStateTest, UpdateKeepsTheSearchAndFirstMatchFollowsIt) {
    QDSelectListState state({noClient}, std::nullopt, true, true);
    state.applyFilter("ada");
    // "No client" does not contain "ada", so nothing matches, and while loading the status reports
    // that instead of a failed search.
    EXPECT_EQ(state.firstMatch(), std::nullopt);
    EXPECT_EQ(state.statusText(), "Loading from Quendra\u2026");

    // The clients arrive while the list shows with a search typed.
    state.update({noClient, {"c-1", "Alan Turing"}, {"c-2", "Ada Lovelace"}, {"c-3", "Adam Smith"}},
                 "C-3", false);
    EXPECT_EQ(filteredTitles(state), (std::vector<std::string>{"Ada Lovelace", "Adam Smith"}));
    EXPECT_EQ(state.firstMatch(), (QDSelectOption{"c-2", "Ada Lovelace"}));
    EXPECT_EQ(state.statusText(), std::nullopt);
    // The selected id was given as "C-3", so ids must compare without regard to case.
    EXPECT_TRUE(state.isSelected({"c-3", "Adam Smith"}));
    EXPECT_FALSE(state.isSelected({"c-2", "Ada Lovelace"}));
    EXPECT_FALSE(state.isSelected(noClient));

    // With no selected id the fixed entry counts as selected, even though the kept search "ada"
    // still filters it out of the rows.
    state.update({noClient}, std::nullopt, false);
    EXPECT_EQ(state.firstMatch(), std::nullopt);
    EXPECT_EQ(state.statusText(), "No matching results");
    EXPECT_TRUE(state.isSelected(noClient));
}

}  // namespace
}  // namespace quendra
