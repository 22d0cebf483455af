// The meeting drawer's form fields on a display: the floating label of the text field, and
// the select field with its popover list open for real, searched and picked from.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/widgets/brand_resources.hpp"
#include "app/widgets/qd_floating_select_field.hpp"
#include "app/widgets/qd_floating_text_field.hpp"
#include "app/widgets/qd_select_row_cell.hpp"
#include "tests/support/command_line.hpp"
#include "tests/support/gtk_test_environment.hpp"
#include "tests/support/widget_pixels.hpp"

namespace quendra {
namespace {

using Options = std::vector<QDSelectOption>;
using Id = std::optional<std::string>;

// Its id is empty, so a selected id of std::nullopt names this entry: the tests that pass nullopt
// expect the field to read "No client".
const QDSelectOption noClient{std::nullopt, "No client"};

// The count includes the fixed entry, and an option's position equals its number. clients(3) gives
// No client, Client 1 and Client 2; clients(500) ends with Client 499. A count of 1 or less still
// gives the fixed entry.
Options clients(int count) {
    Options options{noClient};
    for (int i = 1; i < count; ++i) {
        options.push_back({"c-" + std::to_string(i), "Client " + std::to_string(i)});
    }
    return options;
}

// One window holds a spare entry and below it whatever fields a test shows. The fields are locals
// of the test body, so they are destroyed before the window, which belongs to the fixture.
class FloatingFieldsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        BrandResources::installStyleSheet();
        window_.set_title(title_);
        window_.set_default_size(420, 500);
        // The fields sit low in the window, as in the drawer, so the list has room above.
        box_.set_valign(Gtk::Align::END);
        box_.set_margin(20);
        // The spare entry gives the keyboard focus somewhere to go when a test needs a field to
        // lose it.
        box_.append(other_);
        window_.set_child(box_);
    }

    // Waits until the field has a width, since sizes and positions read before the first layout
    // would be zero. A failed ASSERT leaves only this helper, not the test that called it.
    void show(Gtk::Widget& field) {
        box_.append(field);
        window_.present();
        ASSERT_TRUE(test::runMainContextUntil([&] { return field.get_width() > 0; }));
    }

    // Gives the window the keyboard, as a click on it would.
    void focusWindow() {
        // The pattern is anchored at both ends, so only a window with exactly this title matches.
        // The server grants the focus on its own time, hence the wait for the window to become
        // active before any key is typed.
        ASSERT_TRUE(test::runCommandLine("xdotool search --name '^" + title_ + "$' windowfocus"));
        ASSERT_TRUE(test::runMainContextUntil([&] { return window_.is_active(); }));
    }

    // Must stay above the widgets: members are initialised in the order of declaration, and the
    // window, box and entry can only be built once GTK is initialised.
    const bool gtkReady_ = (test::ensureGtk(), true);
    const std::string title_ = "Floating fields under test";
    Gtk::Window window_;
    Gtk::Box box_{Gtk::Orientation::VERTICAL, 12};
    Gtk::Entry other_;
};

// Sets the text from code, without focus, so the text alone decides where the label stands: 19
// from the top at rest, 0 when it floats on the upper edge.
TEST_F(FloatingFieldsTest, TextFieldLabelRestsForWhiteSpaceAndFloatsForOneCharacter) {
    QDFloatingTextField field("Meeting title", "e.g. Annual review");
    std::vector<std::string> reported;
    field.onTextChanged = [&](const std::string& text) { reported.push_back(text); };
    show(field);
    EXPECT_EQ(field.get_height(), 50);
    EXPECT_FALSE(field.frame().labelFloats());
    EXPECT_EQ(field.frame().plateTop(), 19);

    // Three spaces count as no text for the label, although they are kept as the field's content.
    field.setText("   ");
    EXPECT_FALSE(field.frame().labelFloats());
    EXPECT_EQ(field.frame().plateTop(), 19);
    field.setText("a");
    EXPECT_TRUE(field.frame().labelFloats());
    EXPECT_EQ(field.frame().plateTop(), 0);
    EXPECT_EQ(field.text(), "a");
    field.setText("");
    EXPECT_EQ(field.frame().plateTop(), 19);
    EXPECT_TRUE(reported.empty()) << "setText reports nothing";
    EXPECT_FALSE(field.isEditing());
}

// Goes through the real keyboard, so the window needs the focus first. Editing floats the label
// whatever the text; once the focus has left, the text decides again.
TEST_F(FloatingFieldsTest, TypingFloatsTheLabelAndLeavingReportsTheTextAgain) {
    QDFloatingTextField field("Meeting title", "e.g. Annual review");
    std::vector<std::string> reported;
    field.onTextChanged = [&](const std::string& text) { reported.push_back(text); };
    show(field);
    focusWindow();

    field.textField().grab_focus();
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.isEditing(); }));
    // The label's state changes together with the editing state and is checked at once, while the
    // plate may take longer to arrive and is waited for.
    EXPECT_TRUE(field.frame().labelFloats());
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.frame().plateTop() == 0; }));

    // The key goes to whichever window has the focus and comes back as an event, so the test waits
    // for the report instead of reading it straight away.
    ASSERT_TRUE(test::runCommandLine("xdotool type --delay 20 ' '"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return reported.size() == 1; }));
    EXPECT_EQ(reported.back(), " ");

    // Focus moves away: spaces alone let the label settle back inside the box.
    other_.grab_focus();
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isEditing(); }));
    // The first entry comes from typing the space, the second from leaving the field, which
    // reports the text even though it has not changed since.
    EXPECT_EQ(reported, (std::vector<std::string>{" ", " "}));
    EXPECT_FALSE(field.frame().labelFloats());
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.frame().plateTop() == 19; }));

    // Back in the field, the text is selected and a typed letter replaces it.
    field.textField().grab_focus();
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.isEditing(); }));
    ASSERT_TRUE(test::runCommandLine("xdotool type --delay 20 'Q'"));
    // Waiting for exactly "Q" also proves the replacement: had the old space not been selected,
    // the text would have become a space and a Q.
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.text() == "Q"; }));
    EXPECT_EQ(reported.back(), "Q");
    other_.grab_focus();
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isEditing(); }));
    EXPECT_TRUE(field.frame().labelFloats());
    // No wait is needed here: the plate was already at the top while editing, and a text with a
    // letter in it keeps it there.
    EXPECT_EQ(field.frame().plateTop(), 0);
}

// Finds the label by its style class, as the frame gives no direct access to it here. The
// reference points into the frame and is good only as long as the frame keeps that label.
Gtk::Label& floatingLabel(QDFloatingFieldFrame& frame) {
    auto* label = test::findDescendant<Gtk::Label>(
        frame, [](Gtk::Label& l) { return l.has_css_class("qd-floating-label"); });
    EXPECT_NE(label, nullptr);
    return *label;
}

// Reads the colour that the style sheet gives the widget in its present state, so a change of
// scheme must have been processed before the call.
Gdk::RGBA textColor(Gtk::Widget& widget) {
    return widget.get_style_context()->get_color();
}

// Follows the label through its states in both schemes: secondary at rest, primary when floating,
// accent while the list is open. The plate behind a floating label takes the card colour, so that
// it hides the border it sits on.
TEST_F(FloatingFieldsTest, LabelsTakeTheColoursOfTheirStateInBothAppearances) {
    QDFloatingTextField title("Meeting title", "");
    QDFloatingSelectField client("Client", true, "Search clients");
    // No options are set, so there is no entry to name and the field reads as loading. Its label
    // floats above that text, which is why primary is expected before the list has ever opened.
    client.setLoading(true);
    show(title);
    show(client);
    EXPECT_EQ(client.valueText(), "Loading…");
    auto& titleLabel = floatingLabel(title.frame());
    auto& clientLabel = floatingLabel(client.frame());
    auto* plate = titleLabel.get_parent();

    struct Case {
        AdwColorScheme scheme;
        Gdk::RGBA primary, secondary, accent, card;
    };
    const Case cases[] = {
        {ADW_COLOR_SCHEME_FORCE_LIGHT, test::rgb(28, 28, 28), test::rgb(85, 85, 85),
         test::rgb(122, 118, 108), test::rgb(255, 255, 255)},
        {ADW_COLOR_SCHEME_FORCE_DARK, test::rgb(222, 221, 219), test::rgb(187, 187, 187),
         test::rgb(161, 158, 149), test::rgb(28, 28, 28)},
    };
    for (const auto& c : cases) {
        adw_style_manager_set_color_scheme(adw_style_manager_get_default(), c.scheme);
        // Lets the widgets take up the new scheme; without it the colours read below could still
        // be those of the round before.
        test::drainMainContext();
        title.setText("");
        EXPECT_TRUE(test::sameColor(textColor(titleLabel), c.secondary));
        EXPECT_EQ(test::renderedPixel(*plate, 1, 1).get_alpha(), 0)
            << "a resting label has no plate";
        title.setText("Review");
        EXPECT_TRUE(test::sameColor(textColor(titleLabel), c.primary));
        EXPECT_TRUE(test::sameColor(test::renderedPixel(*plate, 1, 1), c.card));
        EXPECT_TRUE(test::sameColor(textColor(clientLabel), c.primary));
        client.togglePopover();
        ASSERT_TRUE(test::runMainContextUntil([&] { return client.isOpen(); }));
        EXPECT_TRUE(test::sameColor(textColor(clientLabel), c.accent));
        // Closes the list again so that the next scheme starts from a closed field with its label
        // in the primary colour.
        client.togglePopover();
        ASSERT_TRUE(test::runMainContextUntil([&] { return !client.isOpen(); }));
    }
    // The style manager is shared by the whole process, so the forced scheme would otherwise carry
    // over into the tests that run after this one.
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
}

// Adds what the select tests share: opening the list, reading and driving it, and a record of the
// choices reported. The list's controller exists only while the list is open, so the helpers that
// go through list() must be called between open() and the closing of the popover.
class SelectFieldTest : public FloatingFieldsTest {
  protected:
    // Activates the button without the pointer. It waits for the open state, the controller and a
    // height together, because a test that measures the list needs all three.
    void open(QDFloatingSelectField& field) {
        gtk_widget_activate(GTK_WIDGET(field.hitButton().gobj()));
        ASSERT_TRUE(test::runMainContextUntil([&] {
            return field.isOpen() && field.listController() &&
                   field.listController()->get_height() > 0;
        }));
    }

    static QDSelectPopoverController& list(QDFloatingSelectField& field) {
        return *field.listController();
    }

    // The list's height as laid out: its content and the 8-point insets around it.
    static int listHeight(QDFloatingSelectField& field) { return list(field).get_height() + 16; }

    // Replaces the whole search text in one step, so it needs no keyboard focus and leaves nothing
    // of an earlier search behind.
    static void typeSearch(QDFloatingSelectField& field, const std::string& text) {
        list(field).searchField().set_text(text);
        test::drainMainContext();
    }

    // Raises the signal that the search entry sends when Return is pressed in it, without a real
    // key.
    static void pressReturn(QDFloatingSelectField& field) {
        g_signal_emit_by_name(list(field).searchField().gobj(), "activate");
        test::drainMainContext();
    }

    // Gives the title of every match, scrolled into view or not. The index passed on is a position
    // among the matches, not among the field's options.
    static std::vector<std::string> shownTitles(QDFloatingSelectField& field) {
        std::vector<std::string> titles;
        for (std::size_t i = 0; i < list(field).state().filteredIndices().size(); ++i) {
            titles.push_back(list(field).state().filteredOption(i).title);
        }
        return titles;
    }

    // Gives only the rows on display, from the top, each with its mark for the current choice. In
    // a long list this is a part of what shownTitles() returns.
    static std::vector<std::pair<std::string, bool>> rowsShown(QDFloatingSelectField& field) {
        std::vector<std::pair<std::string, bool>> rows;
        for (auto* cell : list(field).visibleRows())
            rows.emplace_back(cell->title(), cell->isSelected());
        return rows;
    }

    // The options go in before the callback is set, so the starting choice cannot end up among the
    // recorded picks.
    void showWith(QDFloatingSelectField& field, Options options, Id selected) {
        field.setOptions(std::move(options), std::move(selected), false);
        field.onSelectionChanged = [this](const Id& id) { picked_.push_back(id); };
        show(field);
        focusWindow();
    }

    // One entry per reported choice, in order. The tests compare the whole list, so a choice
    // reported twice fails as surely as a wrong one.
    std::vector<Id> picked_;
};

// Works out the popover's height from its parts: 34 a row, 16 for the insets, 34 for the search
// field and 24 for a status line.
TEST_F(SelectFieldTest, ListHeightFollowsTheRowsSearchAndStatus) {
    QDFloatingSelectField field("Client", true, "Search clients");
    showWith(field, clients(3), std::nullopt);
    open(field);
    // Three rows take 102, and with the insets and the search field that makes 152.
    EXPECT_EQ(listHeight(field), 3 * 34 + 16 + 34);
    EXPECT_EQ(list(field).statusText(), std::nullopt);
    EXPECT_GE(list(field).get_width() + 16, 280);
    // Above the field.
    double fieldX = 0, fieldY = 0, surfaceX = 0, surfaceY = 0;
    // Brings both positions into the window's surface coordinates, in which the popup's position
    // is given: the field's place in the window, plus the offset of the window's content within
    // its surface, which includes the shadow.
    ASSERT_TRUE(field.translate_coordinates(window_, 0, 0, fieldX, fieldY));
    gtk_native_get_surface_transform(GTK_NATIVE(window_.gobj()), &surfaceX, &surfaceY);
    auto* popup = GDK_POPUP(gtk_native_get_surface(GTK_NATIVE(field.popover().gobj())));
    EXPECT_LT(gdk_popup_get_position_y(popup) + list(field).get_height(), fieldY + surfaceY);
    // Rows of 32 points, 2 apart.
    const auto rows = list(field).visibleRows();
    ASSERT_EQ(rows.size(), 3u);
    for (auto* row : rows) EXPECT_EQ(row->get_allocation().get_height(), 32);
    EXPECT_EQ(rows[1]->get_allocation().get_y() - rows[0]->get_allocation().get_y(), 34);

    field.togglePopover();
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    field.setOptions(clients(20), std::nullopt, true);
    open(field);
    // Twenty rows would need 730; the list stops at eight rows, which makes 322, and scrolls the
    // rest.
    EXPECT_EQ(listHeight(field), 8 * 34 + 16 + 34);

    typeSearch(field, "nobody");
    EXPECT_EQ(list(field).statusText(), "No matching results");
    // With no match, the room of one row stays and the status line is added, 108 in all. The new
    // height only comes with the next layout, so it is waited for.
    EXPECT_TRUE(test::runMainContextUntil([&] { return listHeight(field) == 34 + 16 + 34 + 24; }))
        << listHeight(field);
}

// Loading starts from within the opening itself, so the list must come up with the status already
// shown. The options then arrive under an open list, and neither the search nor the choice may be
// lost.
TEST_F(SelectFieldTest, LoadingWithOnlyTheFixedEntryShowsItAndTheLoadingStatus) {
    QDFloatingSelectField field("Client", true, "Search clients");
    showWith(field, {noClient}, std::nullopt);
    int willOpen = 0;
    // The drawer starts fetching as the list opens.
    field.onWillOpen = [&] {
        ++willOpen;
        field.setLoading(true);
    };
    open(field);
    EXPECT_EQ(willOpen, 1);
    // The current choice has an entry to show, so the field keeps naming it while loading, unlike
    // a field without options.
    EXPECT_EQ(field.valueText(), "No client");
    EXPECT_EQ(list(field).statusText(), "Loading from Quendra\u2026");
    EXPECT_EQ(listHeight(field), 34 + 16 + 34 + 24);
    // The keyboard focus lands on the text widget inside the search entry, not on the entry
    // itself, so that inner widget is the one to ask.
    auto* searchText = test::findDescendant<Gtk::Text>(list(field).searchField());
    ASSERT_NE(searchText, nullptr);
    EXPECT_TRUE(test::runMainContextUntil([&] { return searchText->has_focus(); }));
    EXPECT_TRUE(field.frame().has_css_class("highlighted"));

    // The clients arrive while the list shows, with a search already typed.
    typeSearch(field, "client 42");
    field.setOptions(clients(500), std::nullopt, true);
    field.setLoading(false);
    test::drainMainContext();
    // The search typed earlier applies to the new options and keeps their order: Client 42, then
    // 420 to 429. Client 142 is left out, as "client 42" does not occur in it. These eleven
    // matches exceed the eight rows shown, so the list has its full height.
    std::vector<std::string> expected{"Client 42"};
    for (int i = 420; i < 430; ++i) expected.push_back("Client " + std::to_string(i));
    EXPECT_EQ(shownTitles(field), expected);
    EXPECT_EQ(list(field).statusText(), std::nullopt);
    EXPECT_TRUE(test::runMainContextUntil([&] { return listHeight(field) == 8 * 34 + 16 + 34; }))
        << listHeight(field);
    EXPECT_EQ(field.selectedId(), std::nullopt);
    EXPECT_EQ(field.valueText(), "No client");
    EXPECT_TRUE(picked_.empty());
}

// The starting id is given as "C-3" while the option has "c-3": ids are matched without regard to
// case.
TEST_F(SelectFieldTest, SearchMatchesAnywhereIgnoringCaseAndReturnPicksTheFirstMatch) {
    QDFloatingSelectField field("Client", true, "Search clients");
    showWith(
        field,
        {noClient, {"c-1", "Margaret Hamilton"}, {"c-2", "Hamish Brown"}, {"c-3", "Grace Hopper"}},
        "C-3");
    EXPECT_EQ(field.valueText(), "Grace Hopper");
    open(field);

    typeSearch(field, "zzz");
    EXPECT_TRUE(shownTitles(field).empty());
    EXPECT_EQ(list(field).statusText(), "No matching results");
    pressReturn(field);
    EXPECT_TRUE(field.isOpen()) << "Return with no match is left alone";
    EXPECT_TRUE(picked_.empty());

    typeSearch(field, " HAM ");
    // The spaces around the search are ignored. Both names contain "ham", one at the start of the
    // surname and one at the start of the first name, and they come in the order of the options,
    // not by quality of match.
    EXPECT_EQ(shownTitles(field), (std::vector<std::string>{"Margaret Hamilton", "Hamish Brown"}));
    pressReturn(field);
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_EQ(picked_, (std::vector<Id>{"c-1"}));
    EXPECT_EQ(field.selectedId(), "c-1");
    EXPECT_EQ(field.valueText(), "Margaret Hamilton");
    EXPECT_FALSE(field.frame().has_css_class("highlighted"));
    // Closing lets go of the list's controller, so a pointer or reference to it must not be kept
    // from one opening to the next.
    EXPECT_EQ(field.listController(), nullptr);
}

// Without a search field the height is just the rows and the insets, 3 * 34 + 16 = 118. The choice
// "T-2" marks the row with the id "t-2".
TEST_F(SelectFieldTest, RowsMarkTheChoiceAndAClickPicksTheRow) {
    QDFloatingSelectField field("Template", false, "");
    showWith(field, {{"t-1", "Review"}, {"t-2", "Onboarding"}, {"t-3", "Claim"}}, "T-2");
    open(field);
    EXPECT_FALSE(list(field).searchField().get_visible());
    EXPECT_EQ(listHeight(field), 3 * 34 + 16);
    EXPECT_EQ(rowsShown(field), (std::vector<std::pair<std::string, bool>>{
                                    {"Review", false}, {"Onboarding", true}, {"Claim", false}}));

    gtk_widget_activate(GTK_WIDGET(list(field).visibleRows().at(2)->gobj()));
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_EQ(picked_, (std::vector<Id>{"t-3"}));
    EXPECT_EQ(field.valueText(), "Claim");
}

// Only eight row widgets serve all 500 options; scrolling changes which options they show. A click
// must therefore be resolved through the scroll position.
TEST_F(SelectFieldTest, ALongListScrollsByRowsAndAClickPicksTheRowShown) {
    QDFloatingSelectField field("Client", true, "Search clients");
    showWith(field, clients(500), "c-498");
    open(field);
    ASSERT_EQ(list(field).visibleRows().size(), 8u);
    // The list opens at its top even though the chosen option, Client 498, is far down.
    EXPECT_EQ(rowsShown(field).front(), (std::pair<std::string, bool>{"No client", false}));

    list(field).scrollToRow(1000);  // held to the last full page
    test::drainMainContext();
    // 500 options less 8 rows gives 492 as the last possible first row. Row 6 then shows option
    // 498, the chosen one, and row 7 the last, 499.
    EXPECT_EQ(list(field).firstVisibleRow(), 492u);
    const auto rows = rowsShown(field);
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[6], (std::pair<std::string, bool>{"Client 498", true}));
    EXPECT_EQ(rows[7], (std::pair<std::string, bool>{"Client 499", false}));

    // Typing starts again from the first match.
    typeSearch(field, "client 49");
    EXPECT_EQ(list(field).firstVisibleRow(), 0u);
    EXPECT_EQ(rowsShown(field).front().first, "Client 49");
    // The matches are 49 and 490 to 499, eleven in all, so 3 is the furthest scroll. From there
    // row 0 shows Client 492 and row 1 Client 493, which is the one picked below.
    list(field).scrollToRow(3);
    test::drainMainContext();
    gtk_widget_activate(GTK_WIDGET(list(field).visibleRows().at(1)->gobj()));
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_EQ(picked_, (std::vector<Id>{"c-493"}));
    EXPECT_EQ(field.valueText(), "Client 493");
}

}  // namespace
}  // namespace quendra

// From the toolkit's X11 header, which cannot be included beside the test framework's (its
// X headers define None).
extern "C" unsigned long gdk_x11_surface_get_xid(GdkSurface* surface);

namespace quendra {
namespace {

// Moves the real pointer over a point of a widget in a window or an open popover.
void movePointerTo(Gtk::Widget& widget, double x, double y) {
    // The native is the window or popover that owns the surface the widget is drawn on. A widget
    // in an open list belongs to the popover's surface, so its coordinates must be taken from
    // there and not from the main window.
    auto* native = widget.get_native();
    ASSERT_NE(native, nullptr);
    auto& surfaceWidget = dynamic_cast<Gtk::Widget&>(*native);
    double inNativeX = 0, inNativeY = 0, surfaceX = 0, surfaceY = 0;
    ASSERT_TRUE(widget.translate_coordinates(surfaceWidget, x, y, inNativeX, inNativeY));
    // Adds the offset of the content within the surface, as the pointer is placed relative to the
    // X window, shadow included.
    gtk_native_get_surface_transform(native->gobj(), &surfaceX, &surfaceY);
    const auto window = gdk_x11_surface_get_xid(gtk_native_get_surface(native->gobj()));
    ASSERT_TRUE(test::runCommandLine("xdotool mousemove --window " + std::to_string(window) + " " +
                                     std::to_string(static_cast<int>(inNativeX + surfaceX)) + " " +
                                     std::to_string(static_cast<int>(inNativeY + surfaceY))));
}

// The click lands wherever the pointer is, so the move comes first. The app learns of both through
// its event queue, and callers have to wait for the effect.
void clickAt(Gtk::Widget& widget, double x, double y) {
    movePointerTo(widget, x, y);
    ASSERT_TRUE(test::runCommandLine("xdotool click 1"));
}

// Uses real clicks throughout, since the interplay of a popover that closes on an outside click
// and a button that toggles it does not show when the button is activated from code.
TEST_F(SelectFieldTest, ClicksFocusTheTextFieldAnywhereAndOpenAndCloseTheList) {
    QDFloatingTextField title("Meeting title", "e.g. Annual review");
    QDFloatingSelectField field("Client", true, "Search clients");
    int willOpen = 0;
    field.onWillOpen = [&] { ++willOpen; };
    show(title);
    showWith(field, clients(5), std::nullopt);

    // On the resting label, away from the text itself.
    clickAt(title, 16, 27);
    ASSERT_TRUE(test::runMainContextUntil([&] { return title.isEditing(); }));
    ASSERT_TRUE(test::runMainContextUntil([&] { return title.frame().plateTop() == 0; }));

    clickAt(field.hitButton(), 30, 20);
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.isOpen(); }));
    EXPECT_EQ(willOpen, 1);
    auto* chevron = test::findDescendant<Gtk::Image>(
        field, [](Gtk::Image& image) { return image.has_css_class("qd-select-chevron"); });
    ASSERT_NE(chevron, nullptr);
    EXPECT_EQ(chevron->get_icon_name(), "go-up-symbolic");

    // A click elsewhere (below the fields; the list covers what is above) closes the list.
    clickAt(window_, 200, window_.get_height() - 6);
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_EQ(chevron->get_icon_name(), "go-down-symbolic");

    // A click on the open field's box closes the list and leaves it closed. (Low in the box:
    // without a compositor the popover's window, shadow included, takes the clicks above.)
    const int low = field.hitButton().get_height() - 4;
    clickAt(field.hitButton(), 30, low);
    ASSERT_TRUE(test::runMainContextUntil([&] { return field.isOpen(); }));
    clickAt(field.hitButton(), 30, low);
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    // Every event of the click is in by the time the server has answered a round trip.
    gdk_display_sync(window_.get_display()->gobj());
    test::drainMainContext();
    EXPECT_FALSE(field.isOpen());
    // One opening for each of the two clicks that opened the list. Had the closing click opened it
    // again, this would be 3.
    EXPECT_EQ(willOpen, 2);
    EXPECT_TRUE(picked_.empty());
}

// The expected colours belong to the light scheme, so it is forced for the length of the test.
TEST_F(SelectFieldTest, ThePointerHighlightsScrollsAndPicksRows) {
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(),
                                       ADW_COLOR_SCHEME_FORCE_LIGHT);
    QDFloatingSelectField field("Client", true, "Search clients");
    showWith(field, clients(20), "c-2");
    open(field);
    auto rows = list(field).visibleRows();
    ASSERT_EQ(rows.size(), 8u);
    // Pixels are read 3 points from the left edge at half height, to the side of the title, so
    // that the row's background is measured and not its text.
    const int middle = QDSelectRowCell::rowHeight / 2;
    // The chosen row: accent at 18 %; the others clear until the pointer is over them.
    EXPECT_TRUE(test::sameColor(test::renderedPixel(*rows[2], 3, middle),
                                test::rgb(122, 118, 108, 0.18), 6.0 / 255));
    EXPECT_EQ(test::renderedPixel(*rows[3], 3, middle).get_alpha(), 0);

    movePointerTo(*rows[3], 40, middle);
    ASSERT_TRUE(test::runMainContextUntil([&] {
        return (rows[3]->get_state_flags() & Gtk::StateFlags::PRELIGHT) ==
               Gtk::StateFlags::PRELIGHT;
    }));
    EXPECT_TRUE(
        test::sameColor(test::renderedPixel(*rows[3], 3, middle), test::rgb(232, 232, 232, 0.75)));

    // The wheel scrolls whole rows; a click then picks the option its row shows.
    ASSERT_TRUE(test::runCommandLine("xdotool click 5 click 5"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return list(field).firstVisibleRow() == 2; }));
    EXPECT_EQ(rows[3]->title(), "Client 5");
    ASSERT_TRUE(test::runCommandLine("xdotool click 1"));
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_EQ(picked_, (std::vector<Id>{"c-5"}));
    EXPECT_EQ(field.valueText(), "Client 5");
    adw_style_manager_set_color_scheme(adw_style_manager_get_default(), ADW_COLOR_SCHEME_DEFAULT);
}

TEST_F(SelectFieldTest, OpeningAnOpenSelectClosesItAndEscapeClosesIt) {
    QDFloatingSelectField field("Client", true, "Search clients");
    int willOpen = 0;
    field.onWillOpen = [&] { ++willOpen; };
    showWith(field, clients(5), std::nullopt);
    open(field);
    // Toggling an open list only closes it: the count of openings stays at 1.
    field.togglePopover();
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_EQ(willOpen, 1);

    open(field);
    EXPECT_EQ(willOpen, 2);
    // This is the signal the search entry sends when Escape is pressed in it.
    g_signal_emit_by_name(list(field).searchField().gobj(), "stop-search");
    ASSERT_TRUE(test::runMainContextUntil([&] { return !field.isOpen(); }));
    EXPECT_TRUE(picked_.empty());

    // Choosing from outside raises nothing.
    field.select("C-4");
    EXPECT_EQ(field.valueText(), "Client 4");
    EXPECT_TRUE(picked_.empty());
}

}  // namespace
}  // namespace quendra
