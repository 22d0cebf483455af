#pragma once

#include <functional>

namespace quendra {

// Runs `task` on the main thread, from the default main context's loop, whatever thread
// calls this. Unlike invoking on the context, it never runs the task on the calling thread
// (which GLib does when that thread can acquire an idle context), so worker results
// always reach models and views on the main thread.
void postToMainContext(std::function<void()> task);

}  // namespace quendra
