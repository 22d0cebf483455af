/*
 * Shows the meeting's recording state as a panel item on the session bus, with a dbusmenu menu.
 * update() stores the newest presentation, and the item is exported once there is both a
 * presentation and a watcher, whichever comes last. Export registers the object and its menu
 * first, then claims a bus name, and the watcher is told when that name is acquired. Later updates
 * rebuild the menu and signal what changed, while hosts read properties straight from the stored
 * presentation. Menu choices and clicks come back through perform() in an idle callback.
 */
#include "platform/meeting/status_notifier_item.hpp"

#include <libdbusmenu-glib/dbusmenu-glib.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string_view>

#include "core/configuration/app_config.hpp"

namespace quendra {
namespace {

// Must equal the interface name in the XML below: the constructor looks the interface up by it,
// and emit() sends signals under it.
constexpr const char* itemInterface = "org.kde.StatusNotifierItem";

// The types declared here must agree with the values onGetProperty() builds. A property added here
// without a branch there is answered with an empty string, which suits only type s.
constexpr const char* introspection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="XAyatanaLabel" type="s" access="read"/>
    <property name="XAyatanaLabelGuide" type="s" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
    <signal name="XAyatanaNewLabel"><arg name="label" type="s"/><arg name="guide" type="s"/></signal>
  </interface>
</node>)xml";

using Action = RecordingIndicatorPresentation::Action;

// The action a menu item stands for, kept on the item itself (plus one: 0 means none).
constexpr const char* actionKey = "quendra-action";

void debugNote(std::string_view what) {
    const char* debug = std::getenv("QUENDRA_DEBUG");
    if (debug && std::string_view(debug) == "1") std::cerr << "status item: " << what << '\n';
}

// The g_variant_new functions return a floating reference. Sinking it makes it a full one, and
// false tells the wrapper to take that reference over rather than add its own, so the value is
// freed with the wrapper.
Glib::VariantBase adopt(GVariant* value) {
    return Glib::VariantBase(g_variant_ref_sink(value), false);
}

Glib::VariantContainerBase tuple(GVariant* value) {
    return Glib::VariantContainerBase(g_variant_ref_sink(value), false);
}

// Panels that show the clock beside the icon (the Ayatana label) size it for the widest
// text it takes, so the icon does not move when the meeting passes an hour.
constexpr const char* labelGuide = " 0:00:00";

// An empty array has no element to infer a type from, so the type is spelled out. The result is
// floating: the caller must hand it to adopt() or to a container that consumes it.
GVariant* noPixmaps() {
    return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0);
}

// Every name stays unique for the life of the process, so a watcher never confuses a
// removed item with the next one.
std::string nextBusName() {
    // A plain counter, so calls must stay on one thread. In process 4321 the first two names end
    // in -4321-1 and -4321-2.
    static unsigned counter = 0;
    return "org.kde.StatusNotifierItem-" + std::to_string(::getpid()) + "-" +
           std::to_string(++counter);
}

}  // namespace

// What exists on the bus while the item is shown. It owns the menu, whose items call
// back into it, so it stays at one address for its whole life.
struct StatusNotifierItem::ExportedItem {
    std::string busName;
    // removeItem() must give back both this registration and the owned name before the struct is
    // destroyed, because the destructor releases only the menu.
    guint objectId = 0;
    guint ownerId = 0;
    DbusmenuServer* menu = nullptr;
    DbusmenuMenuitem* root = nullptr;
    // itemActivated() calls this without checking for an empty function, so it has to be set
    // before the menu is built.
    std::function<void(Action)> onActivated;

    ~ExportedItem() {
        releaseRoot();
        g_clear_object(&menu);
    }

    // The menu is rebuilt whole on every update: hosts reread the layout when its
    // revision changes, so every label always matches the state.
    void setMenu(const RecordingIndicatorPresentation& presentation) {
        DbusmenuMenuitem* built = dbusmenu_menuitem_new();
        for (const RecordingIndicatorPresentation::MenuItem& entry : presentation.menuItems)
            appendMenuItem(built, entry);
        // The server takes its own reference to the new root before the old one is released, so it
        // passes from one complete menu to the next. The reference kept in `root` is what lets
        // releaseRoot() find the handlers later.
        dbusmenu_server_set_root(menu, built);
        releaseRoot();
        root = built;
    }

  private:
    void appendMenuItem(DbusmenuMenuitem* parent,
                        const RecordingIndicatorPresentation::MenuItem& entry) {
        DbusmenuMenuitem* item = dbusmenu_menuitem_new();
        if (entry.kind == RecordingIndicatorPresentation::MenuItem::Kind::separator) {
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_TYPE,
                                           DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            dbusmenu_menuitem_property_set(item, DBUSMENU_MENUITEM_PROP_LABEL, entry.title.c_str());
            dbusmenu_menuitem_property_set_bool(item, DBUSMENU_MENUITEM_PROP_ENABLED,
                                                entry.enabled());
        }
        // A key that was never set reads back as null, which is 0, so the value is shifted by one:
        // an action numbered 0 is stored as 1 and turned back into 0 on activation. Items without
        // an action get no handler at all.
        if (entry.action) {
            g_object_set_data(G_OBJECT(item), actionKey,
                              GINT_TO_POINTER(static_cast<int>(*entry.action) + 1));
            g_signal_connect(item, DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                             G_CALLBACK(itemActivated), this);
        }
        dbusmenu_menuitem_child_append(parent, item);
        // The parent took its own reference on append; dropping the one from creation leaves the
        // parent as owner.
        g_object_unref(item);
    }

    static void itemActivated(DbusmenuMenuitem* item, guint /*timestamp*/, gpointer self) {
        const int stored = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(item), actionKey));
        if (stored > 0)
            static_cast<ExportedItem*>(self)->onActivated(static_cast<Action>(stored - 1));
    }

    // An old menu may outlive this object inside the menu server for a moment; its items
    // must not call back into it then.
    void releaseRoot() {
        if (!root) return;
        // Only direct children are visited, which is enough because setMenu() builds a flat menu;
        // submenu items would need a pass of their own. For separators and other items without a
        // handler the call matches nothing.
        for (GList* child = dbusmenu_menuitem_get_children(root); child; child = child->next)
            g_signal_handlers_disconnect_by_data(child->data, this);
        g_clear_object(&root);
    }
};

StatusNotifierItem::StatusNotifierItem()
    : interfaceInfo_(
          Gio::DBus::NodeInfo::create_for_xml(introspection)->lookup_interface(itemInterface)),
      vtable_(sigc::mem_fun(*this, &StatusNotifierItem::onMethodCall),
              sigc::mem_fun(*this, &StatusNotifierItem::onGetProperty)) {
    try {
        connection_ = Gio::DBus::Connection::get_sync(Gio::DBus::BusType::SESSION);
    } catch (const Glib::Error& error) {
        // With no bus there is no watch either, so watcherAppeared() never runs and update() has
        // nothing to export to; the object just keeps the presentation.
        debugNote("no session bus: " + std::string(error.what()));
        return;
    }
    // The watch also reports a watcher that was already running, so start order between the panel
    // and this program does not matter.
    watcherWatchId_ = Gio::DBus::watch_name(
        connection_, watcherBusName,
        [this](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring&,
               const Glib::ustring&) { watcherAppeared(); },
        [this](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring&) {
            watcherVanished();
        });
}

StatusNotifierItem::~StatusNotifierItem() {
    removeItem();
    // GLib's watch ids are above zero, so 0 stands for a watch that was never made.
    if (watcherWatchId_ != 0) Gio::DBus::unwatch_name(watcherWatchId_);
}

void StatusNotifierItem::update(const MeetingRecorderState& state, double elapsedSeconds) {
    // The new presentation is stored before anything else because exportItem(), refresh() and
    // property reads all take it from the member; the old one is kept only for comparison. With no
    // watcher present it simply waits for watcherAppeared().
    std::optional<RecordingIndicatorPresentation> previous =
        std::exchange(presentation_, RecordingIndicatorPresentation::make(state, elapsedSeconds));
    if (!presentation_)
        removeItem();
    else if (exported_)
        refresh(previous);
    else if (watcherPresent_)
        exportItem();
}

void StatusNotifierItem::watcherAppeared() {
    watcherPresent_ = true;
    // A restarted watcher has forgotten every item.
    if (exported_)
        registerWithWatcher(exported_->busName);
    else if (presentation_)
        exportItem();
}

void StatusNotifierItem::watcherVanished() {
    watcherPresent_ = false;
    // The presentation stays, so a watcher that returns gets the item exported again, under a new
    // bus name.
    removeItem();
}

void StatusNotifierItem::exportItem() {
    auto item = std::make_unique<ExportedItem>();
    item->busName = nextBusName();
    try {
        item->objectId = connection_->register_object(objectPath, interfaceInfo_, vtable_);
    } catch (const Glib::Error& error) {
        debugNote("could not export the item: " + std::string(error.what()));
        // Only the half-built item is dropped, its menu still null. Since `exported_` stays empty,
        // the next update() tries again if the watcher is still there.
        return;
    }
    // The menu's items are activated from inside the menu server's own handling of the
    // event; the action, which may remove this very menu, runs after it returns.
    item->onActivated = [this](Action action) {
        Glib::signal_idle().connect_once(
            sigc::bind(sigc::mem_fun(*this, &StatusNotifierItem::perform), action));
    };
    // The server has to exist before setMenu(), which hands it the root.
    item->menu = dbusmenu_server_new(menuObjectPath);
    item->setMenu(*presentation_);
    // The name is acquired later, from the main loop, when the object and menu already answer, so
    // a host can read them as soon as the watcher announces the item. GIO shares one session
    // connection per process, so the object registered above is reachable under this name.
    // DO_NOT_QUEUE gives up rather than waiting for a name that is taken.
    item->ownerId = Gio::DBus::own_name(
        Gio::DBus::BusType::SESSION, item->busName, {},
        [this](const Glib::RefPtr<Gio::DBus::Connection>&, const Glib::ustring& name) {
            registerWithWatcher(name);
        },
        {}, Gio::DBus::BusNameOwnerFlags::DO_NOT_QUEUE);
    exported_ = std::move(item);
}

void StatusNotifierItem::removeItem() {
    // update(), watcherVanished() and the destructor all come here, whether or not an item is
    // shown.
    if (!exported_) return;
    // Releasing the name is what tells the watcher the item is gone.
    Gio::DBus::unown_name(exported_->ownerId);
    // Unregistering needs the stored id, so it comes before the reset that destroys the item and
    // its menu.
    connection_->unregister_object(exported_->objectId);
    exported_.reset();
}

void StatusNotifierItem::refresh(const std::optional<RecordingIndicatorPresentation>& previous) {
    exported_->setMenu(*presentation_);
    // Title and label show the same text, so both signals go out together. NewTitle carries no
    // value and hosts read the property again, whereas the label signal brings the text and its
    // guide along. An empty `previous` counts as everything having changed.
    if (!previous || previous->title != presentation_->title) {
        emit("NewTitle");
        emit("XAyatanaNewLabel",
             tuple(g_variant_new("(ss)", presentation_->title.c_str(), labelGuide)));
    }
    if (!previous || previous->iconName != presentation_->iconName) emit("NewIcon");
    if (!previous || previous->headerText != presentation_->headerText) emit("NewToolTip");
}

void StatusNotifierItem::registerWithWatcher(const std::string& busName) const {
    // The call does not block. The reply handler holds its own reference to the connection and
    // does not touch this object, so it may run after the item is gone.
    connection_->call(
        "/StatusNotifierWatcher", watcherBusName, "RegisterStatusNotifierItem",
        Glib::VariantContainerBase::create_tuple(Glib::Variant<Glib::ustring>::create(busName)),
        [connection = connection_](const Glib::RefPtr<Gio::AsyncResult>& result) {
            try {
                // Finishing the call is what turns a refusal into an exception that can be noted.
                connection->call_finish(result);
            } catch (const Glib::Error& error) {
                debugNote("the watcher refused the item: " + std::string(error.what()));
            }
        },
        watcherBusName);
}

void StatusNotifierItem::emit(const char* signal,
                              const Glib::VariantContainerBase& arguments) const {
    try {
        // The empty destination broadcasts the signal to every listener on the bus. A failed send
        // is only noted, so updates carry on without it.
        connection_->emit_signal(objectPath, itemInterface, signal, {}, arguments);
    } catch (const Glib::Error& error) {
        debugNote(std::string(signal) + " not sent: " + error.what());
    }
}

void StatusNotifierItem::perform(Action action) {
    // Any action other than the two named here ends in onStop, so a new Action value needs its own
    // branch. A callback that was not set is skipped.
    const std::function<void()>& callback = action == Action::showWindow    ? onShowWindow
                                            : action == Action::togglePause ? onTogglePause
                                                                            : onStop;
    if (callback) callback();
}

void StatusNotifierItem::onMethodCall(const Glib::RefPtr<Gio::DBus::Connection>&,
                                      const Glib::ustring&, const Glib::ustring&,
                                      const Glib::ustring&, const Glib::ustring& methodName,
                                      const Glib::VariantContainerBase&,
                                      const Glib::RefPtr<Gio::DBus::MethodInvocation>& invocation) {
    // A primary click brings the meeting forward; hosts open the menu themselves.
    if (methodName == "Activate")
        Glib::signal_idle().connect_once(
            sigc::bind(sigc::mem_fun(*this, &StatusNotifierItem::perform), Action::showWindow));
    // Every method gets an empty reply, including those that do nothing here, so the caller is not
    // left waiting for a timeout. The window is raised from the idle callback, after this reply
    // has been handed over.
    invocation->return_value(Glib::VariantContainerBase());
}

void StatusNotifierItem::onGetProperty(Glib::VariantBase& property,
                                       const Glib::RefPtr<Gio::DBus::Connection>&,
                                       const Glib::ustring&, const Glib::ustring&,
                                       const Glib::ustring&, const Glib::ustring& name) {
    // Asked only while exported, and the item is exported only with a presentation; an
    // unset value makes the bus answer with an error rather than a wrong one.
    if (!presentation_) return;
    const RecordingIndicatorPresentation& shown = *presentation_;
    // Exact names come first and the Pixmap match catches the remaining pixmap properties, such as
    // OverlayIconPixmap, which need an empty array instead of a string. What is left, such as
    // IconThemePath or AttentionIconName, is of type s and reads as empty. In the tooltip, @ marks
    // a ready-made variant, so the floating array from noPixmaps() is consumed there.
    if (name == "Category")
        property = adopt(g_variant_new_string("ApplicationStatus"));
    else if (name == "Id")
        property = adopt(g_variant_new_string(std::string(AppConfig::bundleIdentifier()).c_str()));
    else if (name == "Title")
        property = adopt(g_variant_new_string(shown.title.c_str()));
    else if (name == "Status")
        property = adopt(g_variant_new_string("Active"));
    else if (name == "WindowId")
        property = adopt(g_variant_new_int32(0));
    else if (name == "Menu")
        property = adopt(g_variant_new_object_path(menuObjectPath));
    else if (name == "ItemIsMenu")
        property = adopt(g_variant_new_boolean(TRUE));
    else if (name == "XAyatanaLabel")
        property = adopt(g_variant_new_string(shown.title.c_str()));
    else if (name == "XAyatanaLabelGuide")
        property = adopt(g_variant_new_string(labelGuide));
    else if (name == "IconName")
        property = adopt(g_variant_new_string(shown.iconName.c_str()));
    else if (name == "ToolTip")
        property = adopt(g_variant_new("(s@a(iiay)ss)", shown.iconName.c_str(), noPixmaps(),
                                       shown.headerText.c_str(), ""));
    else if (name.find("Pixmap") != Glib::ustring::npos)
        property = adopt(noPixmaps());
    else
        property = adopt(g_variant_new_string(""));
}

}  // namespace quendra
