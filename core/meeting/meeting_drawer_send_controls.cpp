/*
 * Starts from the controls for a drawer with no client and no upload, then overrides the send
 * button's title, symbol and enabled state.
 */
#include "core/meeting/meeting_drawer_send_controls.hpp"

namespace quendra {

MeetingDrawerSendControls MeetingDrawerSendControls::make(bool clientChosen, bool isUploading,
                                                          bool hasResult) {
    MeetingDrawerSendControls controls{clientChosen && !hasResult, !hasResult, true,
                                       "Send to Meetings Inbox", "paperplane.fill"};
    // Uploading is tested first, so the busy title wins even with a client chosen.
    if (isUploading) {
        controls.sendEnabled = false;
        controls.sendTitle = "Sending\u2026";
        controls.sendSymbolName = "arrow.up.circle";
    } else if (clientChosen) {
        controls.sendTitle = "Create Draft File Note";
        controls.sendSymbolName = "sparkles";
    }
    return controls;
}

}  // namespace quendra
