#pragma once

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/browser/browser_window_controller.hpp"

namespace quendra {

// Hooks for the end-to-end tests, installed only when QUENDRA_AUTOMATION=1 was set at
// start. The tests drive the app with real input events; this tells them where to click.
//
// Application action "automation-locate", parameter (window title, element id): the
// window whose page has that title (the active one for an empty title) scrolls the
// element into view, and the action's state becomes
// "<title>|<element id>|<x>|<y>|<viewport width>|<text>": the element's centre in pixels
// of that window's surface, the page's viewport width in CSS pixels and the start of the
// text the element shows; or "<title>|<element id>|missing". The state is "" while the
// answer is pending. An element id "native:<text>" names instead a shown widget of the
// window itself (a label, a button by its label, a text view by its whole text) by the text
// it shows; "native-containing:<text>" the first such widget whose text contains it. Both
// answer with the widget's own text. "clipboard:" answers "0|0|0|" and the clipboard's
// text, as another program would paste it.
class AutomationProbe : public std::enable_shared_from_this<AutomationProbe> {
  public:
    using WindowList = std::function<std::vector<std::shared_ptr<BrowserWindowController>>()>;

    static bool requested();
    static std::shared_ptr<AutomationProbe> install(Gtk::Application& application,
                                                    WindowList windows);

  private:
    explicit AutomationProbe(WindowList windows);

    void locate(const Glib::ustring& title, const Glib::ustring& elementId);
    void locateNative(BrowserWindowController& window, const std::string& prefix,
                      const std::function<bool(const std::string&)>& matches);
    void readClipboard(BrowserWindowController& window, const std::string& prefix);
    std::shared_ptr<BrowserWindowController> windowTitled(const Glib::ustring& title) const;
    void answer(const std::string& text);

    WindowList windows_;
    Glib::RefPtr<Gio::SimpleAction> locateAction_;
};

}  // namespace quendra
