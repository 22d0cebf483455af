#pragma once

#include <string>

namespace quendra {

// The drawer's consent box and send button for one upload state. The client choice alone
// decides between drafting a File Note and filing in the Meetings Inbox; once a meeting
// has been sent both controls stay hidden, so it cannot be sent twice.
struct MeetingDrawerSendControls {
    bool showsConsentCheckbox;
    bool showsSendButton;
    // A disabled pill button is drawn at 65 % opacity by the style sheet.
    bool sendEnabled;
    std::string sendTitle;
    // A design icon name.
    std::string sendSymbolName;

    static MeetingDrawerSendControls make(bool clientChosen, bool isUploading, bool hasResult);

    friend bool operator==(const MeetingDrawerSendControls&,
                           const MeetingDrawerSendControls&) = default;
};

}  // namespace quendra
