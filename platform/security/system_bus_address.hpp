#pragma once

#include <string>

namespace quendra {

// The system bus of the machine at its fixed socket. The user check and the fingerprint
// query talk to it at this path, never at an address taken from the environment, so no
// variable can bring in a fake authority. Tests give their private bus explicitly.
inline const std::string systemBusAddress = "unix:path=/run/dbus/system_bus_socket";

}  // namespace quendra
