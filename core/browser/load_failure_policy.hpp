#pragma once

namespace quendra {

// What a window does when a page fails before it was committed.
enum class LoadFailureResponse {
    // Nothing went wrong from the user's point of view.
    ignore,
    // The splash goes; the page that was showing stays.
    dismissSplash,
    dismissSplashAndShowOffline,
};

struct LoadFailurePolicy {
    LoadFailurePolicy() = delete;

    // isCancelled: another navigation replaced this one. isInterruptedByPolicyChange: the
    // navigation became a download. isNetworkLevel: the network could not deliver the page.
    // Before the first page has loaded every real failure shows the offline screen;
    // afterwards only network failures do.
    static LoadFailureResponse decide(bool isCancelled, bool isInterruptedByPolicyChange,
                                      bool isNetworkLevel, bool hasCompletedInitialLoad);
};

}  // namespace quendra
