#pragma once

#include <string>

namespace quendra {

// What the desktop's user check is asked for: lifting the lock, or filling the saved login
// of one e-mail into the sign-in page. Each has a prompt of its own.
struct UserCheck {
    enum class Purpose { unlock, signIn };

    static UserCheck unlock() { return {Purpose::unlock, {}}; }
    static UserCheck signIn(std::string email) { return {Purpose::signIn, std::move(email)}; }

    // Completes the prompt's sentence: "unlock your session", "sign in as <e-mail>".
    std::string reason() const {
        return purpose == Purpose::signIn ? "sign in as " + email : "unlock your session";
    }

    Purpose purpose = Purpose::unlock;
    // Whose saved login is filled, for a sign-in.
    std::string email;
};

}  // namespace quendra
