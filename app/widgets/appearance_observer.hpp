#pragma once

#include <functional>

namespace quendra {

// Follows the desktop's light or dark appearance for one view; the view re-colours itself
// in `onChanged`. Stops listening when destroyed.
class AppearanceObserver {
  public:
    AppearanceObserver();
    ~AppearanceObserver();
    AppearanceObserver(const AppearanceObserver&) = delete;
    AppearanceObserver& operator=(const AppearanceObserver&) = delete;

    static bool isDark();

    std::function<void(bool dark)> onChanged;

  private:
    unsigned long handler_ = 0;
};

}  // namespace quendra
