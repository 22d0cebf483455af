#pragma once

#include <giomm.h>
#include <sigc++/sigc++.h>

#include <memory>
#include <optional>
#include <string>

#include "core/meeting/recording_indicator.hpp"
#include "core/meeting/recording_indicator_presentation.hpp"

namespace quendra {

// The recording indicator in the desktop's status area: a StatusNotifierItem on the
// session bus, registered with the desktop's org.kde.StatusNotifierWatcher, with its menu
// served over com.canonical.dbusmenu. The item exists only while a meeting is open and a
// watcher is there to show it; without a watcher (or without a session bus) the indicator
// stays silent. It follows the watcher: a desktop shell that starts or restarts later
// still gets the item. Main thread only.
class StatusNotifierItem final : public RecordingIndicator, public sigc::trackable {
  public:
    static constexpr const char* objectPath = "/StatusNotifierItem";
    static constexpr const char* menuObjectPath = "/MenuBar";
    static constexpr const char* watcherBusName = "org.kde.StatusNotifierWatcher";

    StatusNotifierItem();
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    void update(const MeetingRecorderState& state, double elapsedSeconds) override;

  private:
    struct ExportedItem;

    void watcherAppeared();
    void watcherVanished();
    void exportItem();
    void removeItem();
    void refresh(const std::optional<RecordingIndicatorPresentation>& previous);
    void registerWithWatcher(const std::string& busName) const;
    void emit(const char* signal, const Glib::VariantContainerBase& arguments = {}) const;
    void perform(RecordingIndicatorPresentation::Action action);

    void onMethodCall(const Glib::RefPtr<Gio::DBus::Connection>& connection,
                      const Glib::ustring& sender, const Glib::ustring& objectPath,
                      const Glib::ustring& interfaceName, const Glib::ustring& methodName,
                      const Glib::VariantContainerBase& parameters,
                      const Glib::RefPtr<Gio::DBus::MethodInvocation>& invocation);
    void onGetProperty(Glib::VariantBase& property,
                       const Glib::RefPtr<Gio::DBus::Connection>& connection,
                       const Glib::ustring& sender, const Glib::ustring& objectPath,
                       const Glib::ustring& interfaceName, const Glib::ustring& propertyName);

    Glib::RefPtr<Gio::DBus::Connection> connection_;
    Glib::RefPtr<Gio::DBus::InterfaceInfo> interfaceInfo_;
    Gio::DBus::InterfaceVTable vtable_;
    guint watcherWatchId_ = 0;
    bool watcherPresent_ = false;
    std::optional<RecordingIndicatorPresentation> presentation_;
    std::unique_ptr<ExportedItem> exported_;
};

}  // namespace quendra
