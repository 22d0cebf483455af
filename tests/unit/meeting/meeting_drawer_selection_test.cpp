/*
 * Pins how the drawer orders its client list and which client and template stay chosen as lists
 * and pages change. Clients are sorted by name under the locale given to the selection, while
 * templates keep the order they came in. Ids match without regard to letter case, and the stored
 * choice takes the spelling of the current list. An active client from the page moves the choice
 * until the user picks by hand; that pick holds until the override is cleared.
 */
#include "core/meeting/meeting_drawer_selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/meeting/localized_name_order.hpp"

namespace quendra {
namespace {

using Client = DesktopClientGroupOption;
using Template = DesktopFileNoteTemplateOption;
using Ids = std::vector<std::string>;

// Reduces a list to its ids, which tell equal names apart and so make the order of ties visible.
Ids idsOf(const std::vector<Client>& options) {
    Ids ids;
    for (const Client& option : options) ids.push_back(option.id);
    return ids;
}

TEST(LocalizedNameOrderTest, SortsByNameIgnoringCaseStablyAndByLocale) {
    struct Case {
        const char* name;
        std::string locale;
        std::vector<Client> options;
        Ids expected;
    };
    // The ids number the input order, so the expected list reads as a permutation. In the first
    // row alpha, Alpha and ALPHA compare equal and stay as 2, 3, 4 ahead of both betas. Numbers
    // compare digit by digit, which puts 10 Smith before 2 Jones. The empty name comes first and
    // the bytes that are not UTF-8 come last.
    const std::vector<Case> cases{
        {"letter case is ignored and equal names keep their order",
         "en",
         {{"1", "beta"}, {"2", "alpha"}, {"3", "Alpha"}, {"4", "ALPHA"}, {"5", "Beta"}},
         {"2", "3", "4", "1", "5"}},
        {"capitals do not sort first",
         "en",
         {{"1", "zed"}, {"2", "Zed"}, {"3", "adam"}, {"4", "Bea"}},
         {"3", "4", "1", "2"}},
        {"accents sort beside their letter in English",
         "en",
         {{"1", "Zoe"}, {"2", "\u00c4ngel"}, {"3", "Bo"}},
         {"2", "3", "1"}},
        {"\u00c4 comes after Z in Swedish",
         "sv",
         {{"1", "Zoe"}, {"2", "\u00c4ngel"}, {"3", "Bo"}},
         {"3", "1", "2"}},
        {"digits before letters, numbers as text",
         "en",
         {{"1", "b"}, {"2", "10 Smith"}, {"3", "2 Jones"}},
         {"2", "3", "1"}},
        {"the C locale still ignores case",
         "C",
         {{"1", "b"}, {"2", "A"}, {"3", "a"}, {"4", "B"}},
         {"2", "3", "1", "4"}},
        {"broken UTF-8 and empty names do not stop the sort",
         "en",
         {{"1", "b"}, {"2", std::string("\xff\xfe", 2)}, {"3", ""}, {"4", "a"}},
         {"3", "4", "1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sort works in place and the case is const, so it gets a copy.
        std::vector<Client> options = c.options;
        localized_name_order::sortByName(options, c.locale);
        EXPECT_EQ(idsOf(options), c.expected);
    }
}

class MeetingDrawerSelectionTest : public ::testing::Test {
  protected:
    // Given out of name order on purpose, with letters in the ids so that a spelling in capitals
    // differs.
    const std::vector<Client> clients_{
        {"c0ffee-b", "Bea Smith"}, {"c0ffee-a", "Adam Jones"}, {"c0ffee-c", "cara Lee"}};
    MeetingDrawerSelection selection_{"en"};
};

TEST_F(MeetingDrawerSelectionTest, ClientListIsSortedAndTheActiveClientChosenInTheListsSpelling) {
    selection_.setClientOptions(clients_, "C0FFEE-B");
    EXPECT_EQ(idsOf(selection_.clientOptions()), (Ids{"c0ffee-a", "c0ffee-b", "c0ffee-c"}));
    EXPECT_EQ(selection_.selectedClientGroupId(), "c0ffee-b");
    // Taking over the page's client is not a pick by hand, so later pages may still move the
    // choice.
    EXPECT_FALSE(selection_.userManuallySelectedClient());
}

TEST_F(MeetingDrawerSelectionTest, AnActiveIdThatMatchesNothingOrIsEmptyChangesNothing) {
    for (const std::optional<std::string>& active :
         {std::optional<std::string>("unknown"), std::optional<std::string>(""),
          std::optional<std::string>()}) {
        // A fresh selection for each id keeps one round from leaving a choice behind for the next.
        MeetingDrawerSelection selection("en");
        selection.setClientOptions(clients_, active);
        EXPECT_EQ(selection.selectedClientGroupId(), std::nullopt);
    }
}

TEST_F(MeetingDrawerSelectionTest, ANewListKeepsTheChoiceInTheNewListsSpelling) {
    selection_.setClientOptions(clients_, "c0ffee-b");
    // C0FFEE-B matches the chosen c0ffee-b, so the choice is rewritten to the new spelling. No
    // active id is passed, which leaves the list as the sole cause.
    selection_.setClientOptions({{"C0FFEE-B", "Bea Smith"}, {"d", "Dan"}}, std::nullopt);
    EXPECT_EQ(selection_.selectedClientGroupId(), "C0FFEE-B");

    // A list without the chosen client (signed out) keeps the id for when it returns.
    selection_.setClientOptions({}, std::nullopt);
    EXPECT_EQ(selection_.selectedClientGroupId(), "C0FFEE-B");
    selection_.setClientOptions(clients_, std::nullopt);
    EXPECT_EQ(selection_.selectedClientGroupId(), "c0ffee-b");
}

TEST_F(MeetingDrawerSelectionTest, APickByHandHoldsAgainstThePageUntilCleared) {
    selection_.setClientOptions(clients_, "c0ffee-b");
    selection_.clientPicked("c0ffee-c");
    EXPECT_TRUE(selection_.userManuallySelectedClient());

    // Both ways in which the page can name a client are tried, following it and setting a list
    // with an active id; neither may replace the pick.
    selection_.followActiveClientGroup("c0ffee-a");
    EXPECT_EQ(selection_.selectedClientGroupId(), "c0ffee-c");
    selection_.setClientOptions(clients_, "c0ffee-a");
    EXPECT_EQ(selection_.selectedClientGroupId(), "c0ffee-c");

    // Clearing lifts the hold, and the next page followed then moves the choice, again in the
    // list's spelling.
    selection_.clearManualClientOverride();
    selection_.followActiveClientGroup("C0FFEE-A");
    EXPECT_EQ(selection_.selectedClientGroupId(), "c0ffee-a");
}

TEST_F(MeetingDrawerSelectionTest, PickingAssignLaterAlsoHoldsAgainstThePage) {
    selection_.setClientOptions(clients_, "c0ffee-b");
    // No client is a choice too. If the hold were judged by whether an id is present, the next
    // page would fill this one in.
    selection_.clientPicked(std::nullopt);
    selection_.followActiveClientGroup("c0ffee-a");
    EXPECT_EQ(selection_.selectedClientGroupId(), std::nullopt);
}

TEST_F(MeetingDrawerSelectionTest, FollowingThePageIgnoresAnEmptyOrUnknownId) {
    selection_.setClientOptions(clients_, "c0ffee-b");
    // An id that is not in the list must leave the choice alone rather than clear it.
    selection_.followActiveClientGroup("");
    selection_.followActiveClientGroup("not-a-client");
    EXPECT_EQ(selection_.selectedClientGroupId(), "c0ffee-b");
    EXPECT_FALSE(selection_.userManuallySelectedClient());
}

TEST_F(MeetingDrawerSelectionTest, TemplatesKeepTheirOrderAndTheChoiceTakesTheListsSpelling) {
    // Review stands before Advice, so sorting by name would show.
    const std::vector<Template> templates{{"T-2", "Review"}, {"t-1", "Advice"}};
    // The pick is made before there is a list and has to wait for one; then t-2 matches T-2 and
    // takes its spelling.
    selection_.templatePicked("t-2");
    selection_.setTemplateOptions(templates);
    EXPECT_EQ(selection_.templateOptions(), templates);
    EXPECT_EQ(selection_.selectedTemplateId(), "T-2");

    // The chosen template is not in this list, yet its id is kept, as with clients.
    selection_.setTemplateOptions({{"t-3", "Other"}});
    EXPECT_EQ(selection_.selectedTemplateId(), "T-2");
    // An explicit empty pick does clear the choice, and the return of the old list must not bring
    // it back.
    selection_.templatePicked(std::nullopt);
    selection_.setTemplateOptions(templates);
    EXPECT_EQ(selection_.selectedTemplateId(), std::nullopt);
}

}  // namespace
}  // namespace quendra
