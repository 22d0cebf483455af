#pragma once

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace quendra::test {

// A PAM configuration folder whose one service knows one password of the current user,
// checked by pam_wrapper's pam_matrix module. PAM reads a service under its name in lower
// case, so `service` should be given so.
inline void writePamMatrixStack(const std::filesystem::path& folder, const std::string& service,
                                const std::string& password) {
    std::filesystem::create_directories(folder);
    const auto passdb = folder / "passdb";
    std::ofstream(passdb) << getpwuid(getuid())->pw_name << ":" << password << ":" << service
                          << "\n";
    std::ofstream(folder / service)
        << "auth required " << QUENDRA_PAM_MATRIX << " passdb=" << passdb.string() << "\n"
        << "account required " << QUENDRA_PAM_MATRIX << " passdb=" << passdb.string() << "\n";
}

}  // namespace quendra::test
