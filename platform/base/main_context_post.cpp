#include "platform/base/main_context_post.hpp"

#include <glib.h>

namespace quendra {

void postToMainContext(std::function<void()> task) {
    // The copy must outlive this call; the destroy callback below deletes it once the source is
    // removed.
    auto* heap = new std::function<void()>(std::move(task));
    GSource* source = g_idle_source_new();
    // Idle sources start at a lower priority, where steady default-priority work could hold
    // results back.
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, g_main_context_default());
    g_source_unref(source);
}

}  // namespace quendra
