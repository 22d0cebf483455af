/*
 * Checks the recording indicator from the desktop's side of a real session bus. FakeWatcher owns
 * the watcher name on its own connection and collects the names that items register; the fixture's
 * helpers then use such a name to read the properties and menu and to click entries. Item and
 * panel share one thread and one main context, so each wait has to keep that context running. A
 * test sets a state and a number of seconds, waits for the registration, and takes the name's
 * departure from the bus as proof of removal. The last test puts the whole recorder behind the
 * item.
 */
#include "platform/meeting/status_notifier_item.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "core/meeting/meeting_recorder_coordinator.hpp"
#include "platform/base/glib_repeating_timer.hpp"
#include "tests/support/fake_recorder_engines.hpp"
#include "tests/support/main_context.hpp"
#include "tests/support/temporary_directory.hpp"

namespace quendra {
namespace {

using ::testing::ElementsAre;
using ::testing::StartsWith;

// Handlers of the item and of the watcher are dispatched while this waits. Tests assert the result
// before they use what the condition promised, such as registrations[0].
bool iterateUntil(const std::function<bool()>& condition) {
    return test::runMainContextUntil(condition);
}

// Another program on the test's private session bus.
Glib::RefPtr<Gio::DBus::Connection> connectPeer() {
    // A separate connection gives the peer its own unique name, so the bus treats it as a
    // different client from the item. The message bus flag makes GIO say hello to the bus, without
    // which no unique name is assigned. The address must be set in the environment; SetUpTestSuite
    // asserts that.
    return Gio::DBus::Connection::create_for_address_sync(
        std::getenv("DBUS_SESSION_BUS_ADDRESS"),
        Gio::DBus::ConnectionFlags::AUTHENTICATION_CLIENT |
            Gio::DBus::ConnectionFlags::MESSAGE_BUS_CONNECTION);
}

// GIO checks incoming calls against this description, so a method missing here, or one called with
// other argument types, never reaches the handler in FakeWatcher.
constexpr const char* watcherXml = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
  </interface>
</node>)xml";

// The answer to a call made from a peer while the main context keeps running, so the
// item in this same process can answer it.
struct Reply {
    // Empty when the call failed, and then error holds the text. Otherwise it is the tuple of the
    // answer's arguments, even if there is only one.
    std::optional<Glib::VariantContainerBase> value;
    std::string error;
};

// Starts the call asynchronously and runs the main context until the callback has stored a Reply.
// A failed call comes back as a Reply without a value, so a test may also expect failure; only a
// missing answer fails the test here.
Reply callAndWait(const Glib::RefPtr<Gio::DBus::Connection>& connection, const std::string& busName,
                  const std::string& path, const std::string& interface, const std::string& method,
                  const Glib::VariantContainerBase& parameters) {
    // Shared with the callback, which may still run after this function has given up waiting. The
    // outer optional tells "no answer yet" from "answered with an error", which is a Reply whose
    // value is empty.
    auto reply = std::make_shared<std::optional<Reply>>();
    connection->call(
        path, interface, method, parameters,
        [connection, reply](const Glib::RefPtr<Gio::AsyncResult>& result) {
            // call_finish throws when the peer or the bus answers with an error, for instance when
            // the name has no owner any more. The error becomes data here and does not leave the
            // callback as an exception.
            try {
                *reply = Reply{connection->call_finish(result), {}};
            } catch (const Glib::Error& error) {
                *reply = Reply{std::nullopt, error.what()};
            }
        },
        busName);
    EXPECT_TRUE(iterateUntil([&] { return reply->has_value(); })) << method << " got no answer";
    return reply->value_or(Reply{std::nullopt, "no answer"});
}

// The string or object path at `index` of a message's arguments.
std::string stringAt(const Glib::VariantContainerBase& arguments, gsize index) {
    // The child comes with a reference of its own, released below once the text has been copied.
    // The index must exist and hold a string type; a string boxed in a variant would not do.
    GVariant* value = g_variant_get_child_value(const_cast<GVariant*>(arguments.gobj()), index);
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return text;
}

// Takes over a freshly built, floating GVariant: sinking makes it a full reference, and false
// tells the wrapper to adopt that reference without adding another, which would leak.
Glib::VariantContainerBase tuple(GVariant* value) {
    return Glib::VariantContainerBase(g_variant_ref_sink(value), false);
}

// The desktop's side: owns the watcher name, records which items register and which
// names leave the bus. It also reads the item the way a panel would.
class FakeWatcher {
  public:
    // The order matters: the object is exported and the subscription made before the name is
    // requested. An item may register as soon as it sees the name owned, and by then the handler
    // has to be in place.
    FakeWatcher()
        : connection_(connectPeer()),
          vtable_([this](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring& sender,
                         const Glib::ustring&, const Glib::ustring&, const Glib::ustring& method,
                         const Glib::VariantContainerBase& parameters,
                         const Glib::RefPtr<Gio::DBus::MethodInvocation>& invocation) {
              // Only item registrations are recorded. A host registration gets the same empty
              // answer and leaves no trace.
              if (method == "RegisterStatusNotifierItem") {
                  registrations.push_back(stringAt(parameters, 0));
                  registrationSenders.push_back(sender);
              }
              // Each call is answered, whatever the method, or the caller would wait until its
              // call timed out.
              invocation->return_value(Glib::VariantContainerBase());
          }) {
        objectId_ =
            connection_->register_object("/StatusNotifierWatcher",
                                         Gio::DBus::NodeInfo::create_for_xml(watcherXml)
                                             ->lookup_interface("org.kde.StatusNotifierWatcher"),
                                         vtable_);
        nameOwnerSubscription_ = connection_->signal_subscribe(
            [this](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring&,
                   const Glib::ustring&, const Glib::ustring&, const Glib::ustring&,
                   const Glib::VariantContainerBase& parameters) {
                // The signal carries the name, its old owner and its new owner. An empty third
                // argument means that nobody owns the name now, so
                // ("org.kde.StatusNotifierItem-12-1", ":1.5", "") adds the first string to the
                // set.
                if (stringAt(parameters, 2).empty()) vanishedNames.insert(stringAt(parameters, 0));
            },
            "org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
            "/org/freedesktop/DBus");
        // Waiting for the answer runs the main context, so an item that already exists can react
        // to the new owner before this constructor returns.
        const Reply owned = callAndWait(
            connection_, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", tuple(g_variant_new("(su)", StatusNotifierItem::watcherBusName, 4u)));
        EXPECT_TRUE(owned.value) << owned.error;
    }

    // The handlers capture this object, so they are removed before it goes. Closing the connection
    // gives up the watcher name, which is how an item learns that its watcher has left.
    ~FakeWatcher() {
        connection_->signal_unsubscribe(nameOwnerSubscription_);
        connection_->unregister_object(objectId_);
        connection_->close_sync();
    }

    const Glib::RefPtr<Gio::DBus::Connection>& connection() const { return connection_; }

    // In order of arrival and never cleared, so the size counts all registrations this watcher has
    // received, including those of items long gone.
    std::vector<std::string> registrations;
    std::vector<std::string> registrationSenders;
    // Names stay here once they have left the bus. The set therefore answers "has it ever gone",
    // not "is it gone now"; itemNamesOnTheBus answers the latter.
    std::set<std::string> vanishedNames;

  private:
    Glib::RefPtr<Gio::DBus::Connection> connection_;
    // A member, so that it lives as long as the registration that uses it.
    Gio::DBus::InterfaceVTable vtable_;
    guint objectId_ = 0;
    guint nameOwnerSubscription_ = 0;
};

struct MenuEntry {
    // The number a click sends back to name this entry; idOf finds it by label.
    int id;
    std::string type;
    std::string label;
    bool enabled;
    friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

// Gives `absent` when the key is missing. A dbusmenu property left out of the message stands for
// its default, so callers pass that default here.
std::string stringIn(GVariant* dictionary, const char* key, const std::string& absent) {
    GVariant* value = g_variant_lookup_value(dictionary, key, nullptr);
    if (!value) return absent;
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return text;
}

// The helpers are static and take the watcher and a bus name, so they reach the item only over the
// bus, as a panel does, and can also address one that has already gone.
class StatusNotifierItemTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Run by ctest on a private session bus; never on the desktop's own.
        ASSERT_NE(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr);
        // Sets up the type wrappers of giomm, which must happen before the first connection is
        // made.
        Gio::init();
    }

    // The item's properties as a panel reads them: name -> value printed as GVariant text,
    // strings without quotes.
    static std::map<std::string, std::string> properties(const FakeWatcher& watcher,
                                                         const std::string& name) {
        const Reply reply = callAndWait(watcher.connection(), name, StatusNotifierItem::objectPath,
                                        "org.freedesktop.DBus.Properties", "GetAll",
                                        tuple(g_variant_new("(s)", "org.kde.StatusNotifierItem")));
        std::map<std::string, std::string> values;
        // A failed call gives an empty map, and the tests' at() then throws, which fails the test.
        if (!reply.value) return values;
        // The answer is a tuple with one element, the dictionary of names and boxed values.
        GVariant* all = g_variant_get_child_value(const_cast<GVariant*>(reply.value->gobj()), 0);
        GVariantIter iter;
        g_variant_iter_init(&iter, all);
        const char* key = nullptr;
        GVariant* value = nullptr;
        // The & makes the key a pointer into the message, not to be freed. The value is a new
        // reference on every pass and is released at the end of the loop body.
        while (g_variant_iter_next(&iter, "{&sv}", &key, &value)) {
            // Printing a string as GVariant text would add quotes, so strings and object paths are
            // copied as they are. Other types are printed without type annotations: a boolean
            // reads "true", and an empty array reads [] with no type in front.
            gchar* printed = g_variant_is_of_type(value, G_VARIANT_TYPE_STRING) ||
                                     g_variant_is_of_type(value, G_VARIANT_TYPE_OBJECT_PATH)
                                 ? g_strdup(g_variant_get_string(value, nullptr))
                                 : g_variant_print(value, FALSE);
            values[key] = printed;
            g_free(printed);
            g_variant_unref(value);
        }
        g_variant_unref(all);
        return values;
    }

    // The menu's top level through com.canonical.dbusmenu, once the menu is on the bus.
    static std::vector<MenuEntry> menu(const FakeWatcher& watcher, const std::string& name) {
        std::optional<Glib::VariantContainerBase> layout;
        // Asks again after each error, since the item's name can be known before its menu answers.
        // A failed try leaves layout empty, which keeps the loop going.
        EXPECT_TRUE(iterateUntil([&] {
            Reply reply =
                callAndWait(watcher.connection(), name, StatusNotifierItem::menuObjectPath,
                            "com.canonical.dbusmenu", "GetLayout",
                            tuple(g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0))));
            layout = reply.value;
            return layout.has_value();
        }));
        std::vector<MenuEntry> entries;
        if (!layout) return entries;
        // The answer holds a revision and then the root node; a node holds its id, its properties
        // and its children. Hence index 1 here and index 2 below.
        GVariant* root = g_variant_get_child_value(const_cast<GVariant*>(layout->gobj()), 1);
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            // Children travel boxed in variants, so each one is unwrapped before its fields can be
            // read.
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            GVariant* props = nullptr;
            g_variant_get_child(child, 0, "i", &id);
            props = g_variant_get_child_value(child, 1);
            // The lookup leaves this untouched when the property is missing, so an entry that says
            // nothing counts as enabled. That is why the separator is expected as enabled in the
            // tests.
            gboolean enabled = TRUE;
            g_variant_lookup(props, "enabled", "b", &enabled);
            entries.push_back({id, stringIn(props, "type", "standard"),
                               stringIn(props, "label", ""), enabled != 0});
            g_variant_unref(props);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        return entries;
    }

    // Returns the first entry with exactly this label. A missing label fails the test but lets it
    // run on with -1.
    static int idOf(const std::vector<MenuEntry>& entries, const std::string& label) {
        for (const MenuEntry& entry : entries)
            if (entry.label == label) return entry.id;
        ADD_FAILURE() << "no menu item " << label;
        return -1;
    }

    // A reply shows only that the item took the event. Tests wait separately for the callback or
    // the removal it should cause.
    static void click(const FakeWatcher& watcher, const std::string& name, int id) {
        const Reply reply =
            callAndWait(watcher.connection(), name, StatusNotifierItem::menuObjectPath,
                        "com.canonical.dbusmenu", "Event",
                        tuple(g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u)));
        EXPECT_TRUE(reply.value) << reply.error;
    }

    // Names on the bus that belong to status items.
    static std::vector<std::string> itemNamesOnTheBus(const FakeWatcher& watcher) {
        const Reply reply =
            callAndWait(watcher.connection(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                        "org.freedesktop.DBus", "ListNames", Glib::VariantContainerBase());
        std::vector<std::string> names;
        if (!reply.value) return names;
        GVariant* all = g_variant_get_child_value(const_cast<GVariant*>(reply.value->gobj()), 0);
        for (gsize i = 0; i < g_variant_n_children(all); ++i) {
            // With true the temporary wrapper takes a reference of its own and releases that one,
            // so `all` stays valid for the next pass. Compare tuple(), which hands its reference
            // over.
            const std::string name = stringAt(Glib::VariantContainerBase(all, true), i);
            // Matches items of any process on the bus. Expecting an empty list, or exactly one
            // name, relies on the bus being private to the test.
            if (name.rfind("org.kde.StatusNotifierItem-", 0) == 0) names.push_back(name);
        }
        g_variant_unref(all);
        return names;
    }

    // With process id 4321 this is "org.kde.StatusNotifierItem-4321-"; the item adds the rest,
    // which differs from one meeting to the next.
    const std::string namePrefix = "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-";
};

TEST_F(StatusNotifierItemTest, OpenMeetingRegistersAnItemWithTheClockIconAndMenu) {
    FakeWatcher watcher;
    StatusNotifierItem item;
    // 65 seconds are one minute and five seconds, shown as 01:05 in the title, the label, the
    // tooltip and the menu header.
    item.update(MeetingRecorderState::recording(), 65);
    ASSERT_TRUE(iterateUntil([&] { return !watcher.registrations.empty(); }));
    ASSERT_EQ(watcher.registrations.size(), 1u);
    const std::string name = watcher.registrations[0];
    EXPECT_THAT(name, StartsWith(namePrefix));

    const auto shown = properties(watcher, name);
    // The leading space is part of the value, and the same text is served under both names.
    EXPECT_EQ(shown.at("Title"), " 01:05");
    EXPECT_EQ(shown.at("XAyatanaLabel"), " 01:05");
    EXPECT_EQ(shown.at("IconName"), "media-record-symbolic");
    EXPECT_EQ(shown.at("Status"), "Active");
    EXPECT_EQ(shown.at("Category"), "ApplicationStatus");
    EXPECT_EQ(shown.at("Menu"), StatusNotifierItem::menuObjectPath);
    EXPECT_EQ(shown.at("ItemIsMenu"), "true");
    // A structure printed as text: icon name, an empty list of pixmaps, the title and an empty
    // description.
    EXPECT_EQ(shown.at("ToolTip"),
              "('media-record-symbolic', [], 'Quendra \u2014 Recording (01:05)', '')");

    const std::vector<MenuEntry> entries = menu(watcher, name);
    std::vector<std::tuple<std::string, std::string, bool>> seen;
    for (const MenuEntry& entry : entries)
        seen.emplace_back(entry.type, entry.label, entry.enabled);
    // Fixes order and count as well as content. The header is disabled because it only shows the
    // state.
    EXPECT_THAT(seen, ElementsAre(std::tuple("standard", "Quendra \u2014 Recording (01:05)", false),
                                  std::tuple("separator", "", true),
                                  std::tuple("standard", "Show Meeting Notes", true),
                                  std::tuple("standard", "Pause Recording", true),
                                  std::tuple("standard", "Stop Recording", true)));
}

TEST_F(StatusNotifierItemTest, PausingChangesTheSameItemAndSignalsIt) {
    FakeWatcher watcher;
    StatusNotifierItem item;
    item.update(MeetingRecorderState::recording(), 65);
    ASSERT_TRUE(iterateUntil([&] { return !watcher.registrations.empty(); }));
    const std::string name = watcher.registrations[0];
    ASSERT_EQ(properties(watcher, name).at("Title"), " 01:05");

    std::vector<std::string> signals;
    // Limited to the item's name and interface, so signals from the bus itself are not collected.
    // The handler writes to the local vector, hence the unsubscribe at the end of the test.
    const guint subscription = watcher.connection()->signal_subscribe(
        [&signals](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring&,
                   const Glib::ustring&, const Glib::ustring&, const Glib::ustring& member,
                   const Glib::VariantContainerBase&) { signals.push_back(member); },
        name, "org.kde.StatusNotifierItem");
    // A round trip makes sure the subscription is in place before the item changes.
    properties(watcher, name);
    item.update(MeetingRecorderState::paused(), 70);
    // Waits for at least four signals; ElementsAre then requires exactly these, in this order.
    ASSERT_TRUE(iterateUntil([&] { return signals.size() >= 4; }));
    EXPECT_THAT(signals, ElementsAre("NewTitle", "XAyatanaNewLabel", "NewIcon", "NewToolTip"));

    const auto shown = properties(watcher, name);
    EXPECT_EQ(shown.at("Title"), " 01:10");
    EXPECT_EQ(shown.at("IconName"), "media-playback-pause-symbolic");
    const std::vector<MenuEntry> entries = menu(watcher, name);
    // Asserted because entries 0 and 3 are read by position: the header and the pause command,
    // which changes its label when paused.
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].label, "Quendra \u2014 Paused (01:10)");
    EXPECT_EQ(entries[3].label, "Resume Recording");
    // Still the one item.
    EXPECT_EQ(watcher.registrations.size(), 1u);
    EXPECT_EQ(itemNamesOnTheBus(watcher), std::vector<std::string>{name});
    watcher.connection()->signal_unsubscribe(subscription);
}

TEST_F(StatusNotifierItemTest, MenuCommandsReachTheCallbacks) {
    FakeWatcher watcher;
    StatusNotifierItem item;
    std::vector<std::string> calls;
    item.onShowWindow = [&] { calls.push_back("show"); };
    item.onTogglePause = [&] { calls.push_back("pause"); };
    item.onStop = [&] { calls.push_back("stop"); };
    item.update(MeetingRecorderState::recording(), 3);
    ASSERT_TRUE(iterateUntil([&] { return !watcher.registrations.empty(); }));
    const std::string name = watcher.registrations[0];
    const std::vector<MenuEntry> entries = menu(watcher, name);

    // Each click is followed by a wait for its callback, so the order in `calls` is certain when
    // it is compared at the end.
    click(watcher, name, idOf(entries, "Pause Recording"));
    ASSERT_TRUE(iterateUntil([&] { return calls.size() == 1; }));
    click(watcher, name, idOf(entries, "Show Meeting Notes"));
    ASSERT_TRUE(iterateUntil([&] { return calls.size() == 2; }));
    // A primary click on the icon itself.
    const Reply activated =
        callAndWait(watcher.connection(), name, StatusNotifierItem::objectPath,
                    "org.kde.StatusNotifierItem", "Activate", tuple(g_variant_new("(ii)", 0, 0)));
    EXPECT_TRUE(activated.value) << activated.error;
    ASSERT_TRUE(iterateUntil([&] { return calls.size() == 3; }));
    // The header does nothing when clicked.
    click(watcher, name, idOf(entries, "Quendra \u2014 Recording (00:03)"));
    // Stopping removes the item from inside its own menu's event.
    item.onStop = [&] {
        calls.push_back("stop");
        item.update(MeetingRecorderState::idle(), 0);
    };
    // click() expects an answer, so the item has to finish replying to the event although it is
    // being removed during it.
    click(watcher, name, idOf(entries, "Stop Recording"));
    ASSERT_TRUE(iterateUntil([&] { return watcher.vanishedNames.count(name) == 1; }));
    // The second "show" came from Activate, and the header click left no entry.
    EXPECT_EQ(calls, (std::vector<std::string>{"pause", "show", "show", "stop"}));
}

TEST_F(StatusNotifierItemTest, InactiveStateRemovesTheItemAndANewMeetingGetsANewOne) {
    FakeWatcher watcher;
    StatusNotifierItem item;
    item.update(MeetingRecorderState::recording(), 1);
    ASSERT_TRUE(iterateUntil([&] { return watcher.registrations.size() == 1; }));
    const std::string first = watcher.registrations[0];

    // The finished state needs a record to carry; the title and the empty lists play no part in
    // what is checked.
    const MeetingSessionRecord record(Uuid::random(), "Done", MeetingCaptureMode::onlineMeeting, {},
                                      {}, "", {});
    item.update(MeetingRecorderState::finished(record), 1);
    ASSERT_TRUE(iterateUntil([&] { return watcher.vanishedNames.count(first) == 1; }));
    EXPECT_TRUE(itemNamesOnTheBus(watcher).empty());
    // Calls the old name directly: with no owner left, the call must come back as an error, not as
    // properties.
    const Reply gone = callAndWait(watcher.connection(), first, StatusNotifierItem::objectPath,
                                   "org.freedesktop.DBus.Properties", "GetAll",
                                   tuple(g_variant_new("(s)", "org.kde.StatusNotifierItem")));
    EXPECT_FALSE(gone.value);
    // Updates without a meeting keep it away.
    item.update(MeetingRecorderState::idle(), 0);

    item.update(MeetingRecorderState::recording(), 0);
    ASSERT_TRUE(iterateUntil([&] { return watcher.registrations.size() == 2; }));
    // A new meeting gets a fresh name, so a late message for the first item cannot reach the
    // second.
    EXPECT_NE(watcher.registrations[1], first);
    EXPECT_EQ(properties(watcher, watcher.registrations[1]).at("Title"), " 00:00");
}

TEST_F(StatusNotifierItemTest, DestroyingTheIndicatorRemovesTheItem) {
    FakeWatcher watcher;
    auto item = std::make_unique<StatusNotifierItem>();
    item->update(MeetingRecorderState::paused(), 10);
    ASSERT_TRUE(iterateUntil([&] { return watcher.registrations.size() == 1; }));
    const std::string name = watcher.registrations[0];
    // Destroyed while still paused, with no update to an inactive state before it, so the
    // destructor alone must take the name off the bus.
    item.reset();
    ASSERT_TRUE(iterateUntil([&] { return watcher.vanishedNames.count(name) == 1; }));
    EXPECT_TRUE(itemNamesOnTheBus(watcher).empty());
}

TEST_F(StatusNotifierItemTest, WithoutAWatcherNothingIsShownUntilOneAppears) {
    StatusNotifierItem item;
    item.update(MeetingRecorderState::recording(), 5);
    // The item learns whether a watcher exists over its own connection; a round trip on
    // that connection is answered only after that.
    const auto own = Gio::DBus::Connection::get_sync(Gio::DBus::BusType::SESSION);
    const Reply ping = callAndWait(own, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                   "org.freedesktop.DBus", "GetId", {});
    ASSERT_TRUE(ping.value) << ping.error;
    // Nobody is there to show this, but the item has to remember it: the title read below is
    // 00:06, not the 00:05 of the first update.
    item.update(MeetingRecorderState::recording(), 6);

    {
        // Scoped, so that its destructor gives up the watcher name and the item loses its watcher
        // mid-meeting.
        FakeWatcher watcher;
        EXPECT_TRUE(itemNamesOnTheBus(watcher).empty());
        ASSERT_TRUE(iterateUntil([&] { return watcher.registrations.size() == 1; }));
        EXPECT_EQ(properties(watcher, watcher.registrations[0]).at("Title"), " 00:06");
    }
    // The desktop's watcher went away: the item goes with it, and comes back for the next.
    FakeWatcher restarted;
    // No update is made in between; the new watcher's arrival alone must bring the item back.
    ASSERT_TRUE(iterateUntil([&] { return restarted.registrations.size() == 1; }));
    // Exactly one name: the item shown to the first watcher must not linger beside the new one.
    EXPECT_EQ(itemNamesOnTheBus(restarted), std::vector<std::string>{restarted.registrations[0]});
}

// The recorder as the app puts it together, with stand-in engines: the real item, the
// real one-second tick, a panel on the bus.
TEST_F(StatusNotifierItemTest, RecorderShowsTheClockAndTheItemsStopEndsTheMeeting) {
    FakeWatcher watcher;
    CallLog log;
    FakeAudioCapture capture{log};
    // Filled in by the factory below and owned by the transcriber, so it may be used only once the
    // engine has been made and while the transcriber lives.
    FakeSpeechEngine* engine = nullptr;
    auto transcriber = OnDeviceTranscriber::create(
        SpeechEngineKind::streaming,
        [&]() -> std::unique_ptr<SpeechEngine> {
            auto made = std::make_unique<FakeSpeechEngine>(log);
            engine = made.get();
            return made;
        },
        nullptr);
    StatusNotifierItem item;
    GlibRepeatingTimer tick;
    testing::TemporaryDirectory downloads("quendra-downloads");
    // A fixed start 55 years of 365 days after the epoch. Only the distance from it matters, so
    // the test does not depend on the real date.
    const auto t0 = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 55));
    auto now = t0;
    // Declared last and so destroyed first, while the parts handed to it still exist. The clock
    // reads `now` by reference, so assigning to that variable moves the recorder's time.
    auto recorder =
        MeetingRecorderCoordinator::create({capture, *transcriber, item, tick, [&] { return now; },
                                            [](const std::string&) {}, downloads.path()});

    recorder->startRecording("Review", MeetingCaptureMode::onlineMeeting);
    // The fakes finish only when told to, so the start is stepped by hand: first the engine's
    // preparation, then the capture. The item registers after both.
    engine->completePrepare(std::string("On-device (en-US)"));
    capture.completeStart();
    ASSERT_TRUE(iterateUntil([&] { return watcher.registrations.size() == 1; }));
    const std::string name = watcher.registrations[0];
    EXPECT_EQ(properties(watcher, name).at("Title"), " 00:00");

    // The clock jumps at once, but the title changes only when the real tick next fires, so the
    // following line reads the property until it does.
    now = t0 + std::chrono::seconds(65);
    ASSERT_TRUE(iterateUntil([&] { return properties(watcher, name).at("Title") == " 01:05"; }));
    EXPECT_EQ(menu(watcher, name).at(0).label, "Quendra \u2014 Recording (01:05)");

    // Heard just before the stop, so this also shows that ending the meeting from the menu keeps
    // the last words.
    engine->hear(MeetingSpeaker::client, "See you next week", 60);
    click(watcher, name, idOf(menu(watcher, name), "Stop Recording"));
    // The name's departure shows the full round: the click reached the recorder, and the
    // recorder's new state came back to the item.
    ASSERT_TRUE(iterateUntil([&] { return watcher.vanishedNames.count(name) == 1; }));
    EXPECT_EQ(recorder->session().state().kind(), MeetingRecorderState::Kind::finished);
    ASSERT_EQ(recorder->session().cues().size(), 1u);
    // The stored cue ends with a full stop that the engine's text did not have.
    EXPECT_EQ(recorder->session().cues()[0].text(), "See you next week.");
    EXPECT_TRUE(itemNamesOnTheBus(watcher).empty());
}

}  // namespace
}  // namespace quendra
