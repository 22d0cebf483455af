#pragma once

#include "adviser_sessions.hpp"
#include "demo_server.hpp"
#include "demo_switches.hpp"
#include "meeting_uploads.hpp"

namespace quendra::demo {

// The API the meeting drawer uses, each call checked against the bearer token: the client
// list, the File Note templates and the meeting upload, which drafts a File Note when a
// client group is given and files the meeting in the Meetings Inbox otherwise. Switches make
// them fail; GET /__demo/uploads lists what was uploaded, DELETE empties the list.
void addMeetingRoutes(DemoServer& server, const AdviserSessions& sessions,
                      const DemoSwitches& switches, MeetingUploads& uploads);

}  // namespace quendra::demo
