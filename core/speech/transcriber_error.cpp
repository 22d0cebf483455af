/*
 * Words each kind of preparation failure for the user; only the failed kind includes the stored
 * message.
 */
#include "core/speech/transcriber_error.hpp"

#include "core/configuration/desktop_words.hpp"

namespace quendra {

std::string TranscriberError::errorDescription() const {
    switch (kind_) {
    case Kind::failed:
        return "Could not start on-device transcription: " + message_;
    case Kind::onDeviceUnavailable:
        return "On-device English speech recognition is not installed on this " +
               std::string(DesktopWords::computer) + " yet. Install the " +
               std::string(DesktopWords::speechModelPackage) +
               " package to get the offline speech model.";
    }
    // The switch covers both kinds without a default, so compilers can warn when a new kind is
    // added without a text.
    return {};
}

}  // namespace quendra
