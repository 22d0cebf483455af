#pragma once

#include "demo_server.hpp"
#include "demo_switches.hpp"

#include <string>

namespace quendra::demo {

// For start-up benchmarks: with the switch startupMarks=on the start page loads
// /static/startup-marks.js, which reports the page's first painted frame and its load event
// to GET /__demo/startup-mark?point=NAME&at=EPOCH_MS. The request log keeps each report.
void addStartupMarkRoutes(DemoServer& server);
// The start page as the switch wants it: with the probe first in its head, or as it is.
std::string withStartupProbe(std::string page, const DemoSwitches& switches);

}  // namespace quendra::demo
