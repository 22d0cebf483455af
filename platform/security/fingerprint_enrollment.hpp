#pragma once

#include <functional>
#include <string>

namespace quendra {

// Whether the fingerprint daemon has a reader with one of the current user's fingers
// enrolled. Any problem (no daemon, no reader, no answer within a second) counts as no.
bool hasEnrolledFingerprint(const std::string& systemBusAddress);
// The same question asked on a worker thread, so the daemon's answer (or its silence)
// never holds up the main loop; `answer` runs on the calling thread's main context.
void queryEnrolledFingerprint(const std::string& systemBusAddress,
                              std::function<void(bool enrolled)> answer);

}  // namespace quendra
