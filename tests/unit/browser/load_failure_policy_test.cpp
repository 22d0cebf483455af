#include "core/browser/load_failure_policy.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace quendra {
namespace {

struct FailureCase {
    bool cancelled;
    bool interruptedByPolicyChange;
    bool networkLevel;
    bool hasCompletedInitialLoad;
    LoadFailureResponse expected;
};

TEST(LoadFailurePolicyTest, OfflineScreenBeforeTheFirstLoadOrOnNetworkFailures) {
    using enum LoadFailureResponse;
    const std::vector<FailureCase> cases{
        // A navigation replaced by another, or turned into a download, is no failure.
        {true, false, true, false, ignore},
        {true, false, false, true, ignore},
        {false, true, false, false, ignore},
        {false, true, false, true, ignore},
        // Before the first page every failure shows the offline screen.
        {false, false, true, false, dismissSplashAndShowOffline},
        {false, false, false, false, dismissSplashAndShowOffline},
        // Afterwards only the network's failures do; a bad address leaves the page.
        {false, false, true, true, dismissSplashAndShowOffline},
        {false, false, false, true, dismissSplash},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadFailurePolicy::decide(c.cancelled, c.interruptedByPolicyChange,
                                            c.networkLevel, c.hasCompletedInitialLoad),
                  c.expected)
            << c.cancelled << c.interruptedByPolicyChange << c.networkLevel
            << c.hasCompletedInitialLoad;
    }
}

}  // namespace
}  // namespace quendra
