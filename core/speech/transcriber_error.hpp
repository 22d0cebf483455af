/*
 * Describes a failed preparation as a kind plus an optional detail message. Errors are made
 * through the two named factories, since the constructor is private, and read through the
 * accessors or as one finished sentence.
 */
#pragma once

#include <string>

namespace quendra {

// Why on-device transcription could not be prepared; `errorDescription` is shown as is.
class TranscriberError {
  public:
    enum class Kind { failed, onDeviceUnavailable };

    static TranscriberError failed(std::string message) {
        return TranscriberError(Kind::failed, std::move(message));
    }
    static TranscriberError onDeviceUnavailable() {
        return TranscriberError(Kind::onDeviceUnavailable);
    }

    Kind kind() const { return kind_; }
    const std::string& message() const { return message_; }
    std::string errorDescription() const;

    // Compares the message as well as the kind, so two failed errors with different details are
    // unequal.
    friend bool operator==(const TranscriberError&, const TranscriberError&) = default;

  private:
    explicit TranscriberError(Kind kind, std::string message = {})
        : kind_(kind), message_(std::move(message)) {}

    Kind kind_;
    std::string message_;
};

}  // namespace quendra
