#pragma once

#include <string>

namespace quendra {

// Why the updater skipped a check, in the form it reports refusals.
struct UpdaterError {
    std::string domain;
    int code = 0;
    std::string message;

    bool operator==(const UpdaterError&) const = default;
};

}  // namespace quendra
