/*
 * Tells an outside caller where an element of a page lies in its window and what text it shows. A
 * request arrives as an activation of the "automation-locate" action with a window title and an
 * element id; locate() picks the window, runs a script in its page, converts the point to surface
 * pixels and publishes the answer as the action's state. The script runs asynchronously, so the
 * state is empty until the answer is set. requested() reports the environment switch, which
 * install() does not consult.
 */
#include "app/automation_probe.hpp"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

namespace quendra {
namespace {

// Runs in the page; answers "<x>,<y>,<text>": the element's centre in CSS pixels of the
// viewport and the start of the text it shows.
constexpr const char* locateScript =
    "const element = document.getElementById(id);"
    "if (!element) return null;"
    "element.scrollIntoView({block: 'center', inline: 'center'});"
    "const box = element.getBoundingClientRect();"
    "const fields = 'input, textarea, select';"
    "const text = String(element.matches(fields) ? element.value : element.innerText).trim();"
    "const centre = [box.left + box.width / 2, box.top + box.height / 2];"
    "return centre.join(',') + ',' + text.slice(0, 500);";

// What one request carries across the asynchronous script. The weak pointers let the probe or the
// window go away while the page is still working.
struct PendingLocate {
    std::weak_ptr<AutomationProbe> probe;
    std::weak_ptr<BrowserWindowController> window;
    std::string prefix;
};

// WebKit gives null for a page without a title, which becomes an empty string here.
Glib::ustring pageTitle(const BrowserWindowController& window) {
    const char* title = webkit_web_view_get_title(window.webView());
    return title ? Glib::ustring(title) : Glib::ustring();
}

// Viewport CSS pixels to pixels of the window's surface, or nothing when the view is
// not in a shown window.
std::optional<std::pair<double, double>> surfacePoint(BrowserWindowController& window, double x,
                                                      double y) {
    GtkWidget* view = GTK_WIDGET(window.webView());
    GtkNative* native = gtk_widget_get_native(view);
    if (!native) return std::nullopt;
    // The script measures in CSS pixels, which grow with the zoom: x = 100 at zoom 1.5 lies 150
    // pixels into the view.
    const double zoom = webkit_web_view_get_zoom_level(window.webView());
    const graphene_point_t inView =
        GRAPHENE_POINT_INIT(static_cast<float>(x * zoom), static_cast<float>(y * zoom));
    graphene_point_t inNative;
    if (!gtk_widget_compute_point(view, GTK_WIDGET(native), &inView, &inNative))
        return std::nullopt;
    double surfaceX = 0;
    double surfaceY = 0;
    // The window's own origin may be inset in its surface, for example by a drawn shadow. A point
    // at 150 in the window with an inset of 12 is at 162 on the surface.
    gtk_native_get_surface_transform(native, &surfaceX, &surfaceY);
    return std::make_pair(inNative.x + surfaceX, inNative.y + surfaceY);
}

}  // namespace

// The environment is read once, on the first call, and later changes go unnoticed. Just the exact
// value "1" turns it on; "true" does not.
bool AutomationProbe::requested() {
    static const bool on = [] {
        const char* value = std::getenv("QUENDRA_AUTOMATION");
        return value && std::string_view(value) == "1";
    }();
    return on;
}

AutomationProbe::AutomationProbe(WindowList windows) : windows_(std::move(windows)) {}

std::shared_ptr<AutomationProbe> AutomationProbe::install(Gtk::Application& application,
                                                          WindowList windows) {
    std::shared_ptr<AutomationProbe> probe(new AutomationProbe(std::move(windows)));
    probe->locateAction_ = Gio::SimpleAction::create("automation-locate", Glib::VariantType("(ss)"),
                                                     Glib::Variant<Glib::ustring>::create(""));
    // The application keeps the action, and the action holds the probe weakly, so the caller must
    // keep the returned pointer for requests to be answered.
    probe->locateAction_->signal_activate().connect(
        [weakProbe = std::weak_ptr(probe)](const Glib::VariantBase& value) {
            auto self = weakProbe.lock();
            if (!self) return;
            // The cast matches the "(ss)" type the action was created with; the two must change
            // together, because a mismatch throws.
            const auto request = Glib::VariantBase::cast_dynamic<
                                     Glib::Variant<std::tuple<Glib::ustring, Glib::ustring>>>(value)
                                     .get();
            self->locate(std::get<0>(request), std::get<1>(request));
        });
    application.add_action(probe->locateAction_);
    return probe;
}

// A title must match exactly, and the first such window wins; there is no fallback to another one.
// An empty title means the key window, or else the first in the list, and null comes back when
// there are no windows.
std::shared_ptr<BrowserWindowController> AutomationProbe::windowTitled(
    const Glib::ustring& title) const {
    const auto windows = windows_();
    for (const auto& window : windows) {
        if (title.empty() ? window->isKey() : pageTitle(*window) == title) return window;
    }
    return title.empty() && !windows.empty() ? windows.front() : nullptr;
}

void AutomationProbe::answer(const std::string& text) {
    locateAction_->set_state(Glib::Variant<Glib::ustring>::create(text));
}

void AutomationProbe::locate(const Glib::ustring& title, const Glib::ustring& elementId) {
    // Clears the previous answer, so a reader does not take it for the new one. The prefix then
    // repeats the request, which tells answers apart when two requests overlap.
    answer("");
    const std::string prefix = title + "|" + elementId + "|";
    auto window = windowTitled(title);
    if (!window) {
        answer(prefix + "missing");
        return;
    }
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    // The key becomes the variable `id` inside the script, so the id is passed as data and not
    // pasted into the code.
    g_variant_dict_insert(&arguments, "id", "s", elementId.c_str());
    // Released by the unique_ptr in the callback, on every path through it.
    auto* pending = new PendingLocate{weak_from_this(), window, prefix};
    webkit_web_view_call_async_javascript_function(
        window->webView(), locateScript, -1, g_variant_dict_end(&arguments), nullptr, nullptr,
        nullptr,
        +[](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<PendingLocate> pending(static_cast<PendingLocate*>(data));
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(view), result, nullptr);
            auto self = pending->probe.lock();
            auto window = pending->window.lock();
            // Stands unless all steps succeed: a script error gives no value, an unknown id gives
            // a JavaScript null, which is not a string, and a closed window or a view without a
            // surface gives no point.
            std::string text = pending->prefix + "missing";
            if (value && jsc_value_is_string(value) && window) {
                gchar* centre = jsc_value_to_string(value);
                double x = 0;
                double y = 0;
                int textStart = 0;
                // %n is not counted in the result, so 2 means both numbers were read, and
                // textStart stays 0 if the second comma is absent. For "150.5,40,Sign in" it is 9,
                // where the text begins; commas inside the text are kept.
                if (std::sscanf(centre, "%lf,%lf,%n", &x, &y, &textStart) == 2 && textStart > 0) {
                    if (auto point = surfacePoint(*window, x, y)) {
                        // to_string writes six decimals, so title "Login", id "email" and point
                        // (162, 202) give "Login|email|162.000000|202.000000|" and then the text.
                        // The text comes last because it may itself contain the separator.
                        text = pending->prefix + std::to_string(point->first) + "|" +
                               std::to_string(point->second) + "|" + (centre + textStart);
                    }
                }
                g_free(centre);
            }
            if (value) g_object_unref(value);
            if (self) self->answer(text);
        },
        pending);
}

}  // namespace quendra
