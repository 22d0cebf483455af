#pragma once

#include <string>

namespace quendra {

// Whether the fingerprint daemon has a reader with one of the current user's fingers
// enrolled. Any problem (no daemon, no reader, no answer within a second) counts as no.
bool hasEnrolledFingerprint(const std::string& systemBusAddress);

}  // namespace quendra
