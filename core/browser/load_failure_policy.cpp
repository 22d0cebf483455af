/*
 * Maps the facts about a failed page load to one response; the first matching test decides.
 */
#include "core/browser/load_failure_policy.hpp"

namespace quendra {

LoadFailureResponse LoadFailurePolicy::decide(bool isCancelled, bool isInterruptedByPolicyChange,
                                              bool isNetworkLevel, bool hasCompletedInitialLoad) {
    // Tested first, so a replaced navigation is ignored even before the initial load.
    if (isCancelled || isInterruptedByPolicyChange) return LoadFailureResponse::ignore;
    if (hasCompletedInitialLoad && !isNetworkLevel) return LoadFailureResponse::dismissSplash;
    return LoadFailureResponse::dismissSplashAndShowOffline;
}

}  // namespace quendra
