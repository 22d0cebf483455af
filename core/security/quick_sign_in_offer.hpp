#pragma once

#include <string>

namespace quendra {

// What to offer after the Adviser signed in with a login typed by hand.
struct QuickSignInOffer {
    enum class Kind { none, offerSave, offerUpdate };

    static QuickSignInOffer none() { return {Kind::none, {}}; }
    // No login is saved yet.
    static QuickSignInOffer offerSave(std::string email) {
        return {Kind::offerSave, std::move(email)};
    }
    // A different login is saved.
    static QuickSignInOffer offerUpdate(std::string email) {
        return {Kind::offerUpdate, std::move(email)};
    }

    Kind kind;
    std::string email;  // the typed e-mail; empty for none

    friend bool operator==(const QuickSignInOffer&, const QuickSignInOffer&) = default;
};

}  // namespace quendra
