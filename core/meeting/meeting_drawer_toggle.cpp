/*
 * Decides from four flags alone what the toggle does; it changes nothing itself.
 */
#include "core/meeting/meeting_drawer_toggle.hpp"

namespace quendra {

MeetingDrawerToggle::Decision MeetingDrawerToggle::decide(bool adviserIsSignedIn,
                                                          bool meetingIsOpen, bool drawerIsOpen,
                                                          bool lookupsNeedRefresh) {
    // This test comes first, so a signed-out Adviser can still close or open the drawer during a
    // meeting.
    if (!adviserIsSignedIn && !meetingIsOpen) return {Action::askToSignIn};
    if (drawerIsOpen) return {Action::close};
    return {Action::open, adviserIsSignedIn && lookupsNeedRefresh};
}

}  // namespace quendra
