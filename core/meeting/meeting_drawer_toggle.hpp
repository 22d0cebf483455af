#pragma once

namespace quendra {

// What the meeting toolbar button and "Show / Hide Meeting Notepad" do in a window: open
// or close its drawer, fetching the lookup lists first when a signed-in Adviser opens it
// with a list still missing; without a sign-in and an open meeting, ask to sign in.
struct MeetingDrawerToggle {
    MeetingDrawerToggle() = delete;

    enum class Action { askToSignIn, open, close };

    struct Decision {
        Action action;
        bool refreshLookupsFirst = false;

        friend bool operator==(const Decision&, const Decision&) = default;
    };

    static Decision decide(bool adviserIsSignedIn, bool meetingIsOpen, bool drawerIsOpen,
                           bool lookupsNeedRefresh);
};

}  // namespace quendra
