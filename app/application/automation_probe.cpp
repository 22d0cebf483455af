/*
 * Answers where something is on screen, and what text it shows, through the state of one
 * application action. A request names a window and an element; locate clears the state, picks the
 * window and takes one of three routes: the widget tree, the clipboard or a script run in the
 * page. The widget route answers before locate returns, while the other two answer from callbacks
 * that hold the probe only weakly. Each result passes through answer, prefixed with the request it
 * belongs to.
 */
#include "app/application/automation_probe.hpp"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace quendra {
namespace {

// Runs in the page: the element's centre in CSS pixels of the viewport, the viewport's
// width in CSS pixels (it narrows as the page zooms in) and the start of the text the
// element shows, or null.
std::string locateScript(const std::string& elementId) {
    // Dumping the id as JSON yields a quoted and escaped JavaScript string, so an id such as a"b
    // arrives as "a\"b" and cannot end the literal early. The element is scrolled before its box
    // is measured, because getBoundingClientRect is relative to the viewport and scrolling changes
    // it.
    return "(() => {"
           "const element = document.getElementById(" +
           nlohmann::json(elementId).dump() +
           ");"
           "if (!element) return null;"
           "element.scrollIntoView({block: 'center', inline: 'center'});"
           "const box = element.getBoundingClientRect();"
           "const shown = element.matches('input, textarea, select') ? element.value : "
           "element.innerText;"
           "return {x: box.left + box.width / 2, y: box.top + box.height / 2, viewport: innerWidth,"
           "        text: String(shown).trim().slice(0, 500)};"
           "})()";
}

// No id starts with both native prefixes: after "native" one goes on with a colon, the other with
// a hyphen. The order in which locate tests them is therefore free.
constexpr std::string_view nativePrefix = "native:";
constexpr std::string_view nativeContainingPrefix = "native-containing:";
constexpr std::string_view clipboardId = "clipboard:";

// What the user can see of a widget, accounting for hidden or faded ancestors.
bool isShown(GtkWidget* widget) {
    if (!gtk_widget_get_mapped(widget)) return false;
    // Opacity is stored per widget and not passed down, so a fully opaque label inside a faded box
    // is found out only by walking up to the root.
    for (GtkWidget* up = widget; up; up = gtk_widget_get_parent(up)) {
        if (gtk_widget_get_opacity(up) <= 0.01) return false;
    }
    return true;
}

// The whole text of a text view's buffer.
std::string textViewText(GtkTextView* view) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
    GtkTextIter start;
    GtkTextIter end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    // The text is a fresh allocation owned by the caller, so it is copied before g_free releases
    // it.
    std::string shown = text ? text : "";
    g_free(text);
    return shown;
}

// The text a label, button or text view shows, without the blanks that space it from an
// icon.
std::string ownText(GtkWidget* widget) {
    const char* text = nullptr;
    if (GTK_IS_LABEL(widget)) text = gtk_label_get_text(GTK_LABEL(widget));
    // A button without a label gives null here, which becomes an empty string below.
    if (GTK_IS_BUTTON(widget)) text = gtk_button_get_label(GTK_BUTTON(widget));
    std::string shown = text ? text : "";
    if (GTK_IS_TEXT_VIEW(widget)) shown = textViewText(GTK_TEXT_VIEW(widget));
    // For text that is all blanks the first search gives npos, so everything is erased; the second
    // also gives npos, and npos + 1 wraps to 0, a valid position in the empty string.
    shown.erase(0, shown.find_first_not_of(" \t\n"));
    shown.erase(shown.find_last_not_of(" \t\n") + 1);
    return shown;
}

// The first shown widget, depth first, whose text `matches`.
GtkWidget* shownWidgetWhere(GtkWidget* root,
                            const std::function<bool(const std::string&)>& matches) {
    for (GtkWidget* child = gtk_widget_get_first_child(root); child;
         child = gtk_widget_get_next_sibling(child)) {
        // Skipping a hidden child skips its whole subtree. A parent is tested before its
        // descendants, so a labelled button is returned rather than the label inside it. The root
        // itself is never tested.
        if (!isShown(child)) continue;
        if (matches(ownText(child))) return child;
        if (GtkWidget* found = shownWidgetWhere(child, matches)) return found;
    }
    return nullptr;
}

// A point of a widget in pixels of its window's surface.
std::optional<std::pair<double, double>> surfacePointOf(GtkWidget* widget, graphene_point_t point) {
    GtkNative* native = gtk_widget_get_native(widget);
    if (!native) return std::nullopt;
    graphene_point_t inNative;
    if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &point, &inNative))
        return std::nullopt;
    double surfaceX = 0;
    double surfaceY = 0;
    // The window's widgets need not start at the surface's corner, since client-side shadows take
    // up room around them. Without this offset the point would be off by their size.
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    return std::make_pair(inNative.x + surfaceX, inNative.y + surfaceY);
}

// Viewport CSS pixels to pixels of the window's surface.
std::optional<std::pair<double, double>> surfacePoint(WebEngineView& view, double x, double y) {
    // A zoomed page draws each CSS pixel larger: at zoom 1.5, x = 100 lies 150 pixels into the
    // view.
    const double zoom = view.zoomLevel();
    return surfacePointOf(view.widget().gobj(), GRAPHENE_POINT_INIT(static_cast<float>(x * zoom),
                                                                    static_cast<float>(y * zoom)));
}

}  // namespace

bool AutomationProbe::requested() {
    // Read once, on the first call; later changes to the variable have no effect, and values other
    // than exactly "1" count as off.
    static const bool on = [] {
        const char* value = std::getenv("QUENDRA_AUTOMATION");
        return value && std::string_view(value) == "1";
    }();
    return on;
}

AutomationProbe::AutomationProbe(WindowList windows) : windows_(std::move(windows)) {}

std::shared_ptr<AutomationProbe> AutomationProbe::install(Gtk::Application& application,
                                                          WindowList windows) {
    // The constructor is private, which rules out make_shared. The probe must still be owned by a
    // shared_ptr, or weak_from_this would give callbacks an empty pointer.
    std::shared_ptr<AutomationProbe> probe(new AutomationProbe(std::move(windows)));
    probe->locateAction_ = Gio::SimpleAction::create("automation-locate", Glib::VariantType("(ss)"),
                                                     Glib::Variant<Glib::ustring>::create(""));
    // The probe owns the action and the action owns this handler, so a strong pointer here would
    // form a cycle and keep both alive for good.
    probe->locateAction_->signal_activate().connect(
        [weakProbe = std::weak_ptr(probe)](const Glib::VariantBase& value) {
            auto self = weakProbe.lock();
            if (!self) return;
            const auto request = Glib::VariantBase::cast_dynamic<
                                     Glib::Variant<std::tuple<Glib::ustring, Glib::ustring>>>(value)
                                     .get();
            self->locate(std::get<0>(request), std::get<1>(request));
        });
    application.add_action(probe->locateAction_);
    return probe;
}

std::shared_ptr<BrowserWindowController> AutomationProbe::windowTitled(
    const Glib::ustring& title) const {
    const auto windows = windows_();
    for (const auto& window : windows) {
        // With duplicate titles the first window in the list wins.
        if (title.empty() ? window->isKey() : window->webView().title() == title.raw())
            return window;
    }
    // An empty title falls back to the first window when none is active; a title that matches
    // nothing gives null.
    return title.empty() && !windows.empty() ? windows.front() : nullptr;
}

void AutomationProbe::answer(const std::string& text) {
    locateAction_->set_state(Glib::Variant<Glib::ustring>::create(text));
}

void AutomationProbe::locateNative(BrowserWindowController& window, const std::string& prefix,
                                   const std::function<bool(const std::string&)>& matches) {
    GtkWidget* found = shownWidgetWhere(window.rootWidget().gobj(), matches);
    // A tab's toolbar is in its window's title bar.
    if (!found && window.toolbar()) found = shownWidgetWhere(window.toolbar()->gobj(), matches);
    // The centre is taken in the widget's own coordinates, so one of 80 by 30 gives (40, 15)
    // before conversion. The 0 in the answer fills the viewport field, which has no meaning for a
    // widget.
    const auto point =
        found ? surfacePointOf(found, GRAPHENE_POINT_INIT(gtk_widget_get_width(found) / 2.0f,
                                                          gtk_widget_get_height(found) / 2.0f))
              : std::nullopt;
    answer(point ? prefix + std::to_string(point->first) + "|" + std::to_string(point->second) +
                       "|0|" + ownText(found)
                 : prefix + "missing");
}

void AutomationProbe::readClipboard(BrowserWindowController& window, const std::string& prefix) {
    // The callback keeps the clipboard object because the read must be finished on the object that
    // started it.
    window.rootWidget().get_clipboard()->read_text_async(
        [weakSelf = weak_from_this(), clipboard = window.rootWidget().get_clipboard(),
         prefix](Glib::RefPtr<Gio::AsyncResult>& result) {
            auto self = weakSelf.lock();
            if (!self) return;
            try {
                self->answer(prefix + "0|0|0|" + clipboard->read_text_finish(result).raw());
            } catch (const Glib::Error&) {
                self->answer(prefix + "missing");
            }
        });
}

void AutomationProbe::locate(const Glib::ustring& title, const Glib::ustring& elementId) {
    // Cleared first, so that a caller polling the state cannot take the previous answer for this
    // one.
    answer("");
    const std::string prefix = title + "|" + elementId + "|";
    auto window = windowTitled(title);
    if (!window) {
        answer(prefix + "missing");
        return;
    }
    const std::string& id = elementId.raw();
    if (id.starts_with(nativePrefix)) {
        const std::string text = id.substr(nativePrefix.size());
        // Capturing the local text by reference works because locateNative is done with the
        // predicate when it returns.
        locateNative(*window, prefix, [&](const std::string& shown) { return shown == text; });
        return;
    }
    if (id.starts_with(nativeContainingPrefix)) {
        const std::string part = id.substr(nativeContainingPrefix.size());
        locateNative(*window, prefix, [&](const std::string& shown) {
            return shown.find(part) != std::string::npos;
        });
        return;
    }
    if (id == clipboardId) {
        readClipboard(*window, prefix);
        return;
    }
    // The page or the probe may be gone when the result comes, so both are held weakly; a vanished
    // window is answered as missing, a vanished probe not at all.
    window->webView().evaluateJavaScript(locateScript(elementId), [weakSelf = weak_from_this(),
                                                                   weakWindow =
                                                                       std::weak_ptr(window),
                                                                   prefix](ScriptResult result) {
        auto self = weakSelf.lock();
        auto window = weakWindow.lock();
        if (!self) return;
        // With exceptions turned off, unparsable text yields a discarded value, which is not an
        // object and so ends as missing, as does the script's null.
        const auto found = nlohmann::json::parse(result.valueJSON.value_or("null"), nullptr, false);
        std::optional<std::pair<double, double>> point;
        // The object is const, so indexing requires the key to exist. Keys read this way must stay
        // among those locateScript returns.
        if (window && found.is_object() && found["x"].is_number() && found["y"].is_number()) {
            point =
                surfacePoint(window->webView(), found["x"].get<double>(), found["y"].get<double>());
        }
        if (!point) {
            self->answer(prefix + "missing");
            return;
        }
        const int viewport = found["viewport"].is_number() ? found["viewport"].get<int>() : 0;
        // The text comes last, so a bar inside it cannot shift the numbers before it. Coordinates
        // carry six decimals: 150 is written as 150.000000.
        self->answer(prefix + std::to_string(point->first) + "|" + std::to_string(point->second) +
                     "|" + std::to_string(viewport) + "|" + found.value("text", ""));
    });
}

}  // namespace quendra
