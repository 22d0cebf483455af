/*
 * Keeps the newest trimmed guess of one bounded task and turns it into at most one commit when
 * that task ends. Each task goes through begin, then noteText as guesses arrive, then
 * commitLatest. The error flag spans tasks, because begin leaves it alone.
 */
#include "core/speech/recognition_task.hpp"

#include "core/base/unicode_text.hpp"
#include "core/configuration/desktop_words.hpp"

namespace quendra {

void RecognitionTask::begin(std::optional<double> now) {
    latestText_.clear();
    segmentStart_ = now.value_or(0);
}

std::optional<std::string> RecognitionTask::noteText(std::string_view text) {
    std::string trimmed = unicode_text::trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    latestText_ = trimmed;
    return trimmed;
}

std::optional<SpeechCommit> RecognitionTask::commitLatest(std::optional<double> now) {
    std::string text = unicode_text::trimmed(latestText_);
    // Cleared before the blank check, so a second call without new text in between gives none.
    latestText_.clear();
    if (text.empty()) return std::nullopt;
    return SpeechCommit{std::move(text), SpeechSegment::committedAt(now, segmentStart_)};
}

std::optional<std::string> RecognitionTask::diagnosticFor(std::string_view errorDescription) {
    const std::string lowered = unicode_text::lowercased(errorDescription);
    // The search runs on the lowercased copy, so "No speech detected" is dropped too. A dropped
    // failure leaves the flag unset, and a later real one is still reported.
    if (lowered.find("no speech") != std::string::npos ||
        lowered.find("cancel") != std::string::npos || hasReportedError_)
        return std::nullopt;
    hasReportedError_ = true;
    return std::string(DesktopWords::speechEngine) + " note: " + std::string(errorDescription) +
           ". Check that the " + std::string(DesktopWords::speechModelPackage) +
           " package is installed.";
}

}  // namespace quendra
