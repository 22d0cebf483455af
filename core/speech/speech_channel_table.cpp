/*
 * Tracks which speakers have a live channel, under a number that both a start and a stop raise. A
 * start-up takes its number from beginGeneration and hands it to registerIfCurrent once ready;
 * from then on accepts lets that speaker's audio through unless paused. One mutex guards all of
 * this state.
 */
#include "core/speech/speech_channel_table.hpp"

namespace quendra {

std::vector<MeetingSpeaker> speechChannelSpeakers(MeetingCaptureMode mode) {
    if (mode == MeetingCaptureMode::inPerson) return {MeetingSpeaker::adviser};
    return {MeetingSpeaker::adviser, MeetingSpeaker::client};
}

SpeechChannelTable::Generation SpeechChannelTable::beginGeneration() {
    std::lock_guard lock(mutex_);
    paused_ = false;
    return ++generation_;
}

bool SpeechChannelTable::registerIfCurrent(MeetingSpeaker speaker, Generation generation) {
    std::lock_guard lock(mutex_);
    // Test and insert share one lock, so no stop can fall between them. If a start returned 1 and
    // a stop made it 2, a late registration with 1 is refused.
    if (generation != generation_) return false;
    registered_.insert(speaker);
    return true;
}

std::vector<MeetingSpeaker> SpeechChannelTable::endGeneration() {
    std::lock_guard lock(mutex_);
    ++generation_;
    paused_ = false;
    // Copied before the set is cleared, so the caller still learns which channels to close.
    std::vector<MeetingSpeaker> ended = registeredLocked();
    registered_.clear();
    return ended;
}

bool SpeechChannelTable::isCurrent(Generation generation) const {
    std::lock_guard lock(mutex_);
    return generation == generation_;
}

std::vector<MeetingSpeaker> SpeechChannelTable::setPaused(bool paused) {
    std::lock_guard lock(mutex_);
    paused_ = paused;
    return registeredLocked();
}

bool SpeechChannelTable::accepts(MeetingSpeaker speaker) const {
    std::lock_guard lock(mutex_);
    return !paused_ && registered_.contains(speaker);
}

std::vector<MeetingSpeaker> SpeechChannelTable::registered() const {
    std::lock_guard lock(mutex_);
    return registeredLocked();
}

// The caller must already hold mutex_; it is not recursive, so locking again here would deadlock.
std::vector<MeetingSpeaker> SpeechChannelTable::registeredLocked() const {
    return {registered_.begin(), registered_.end()};
}

}  // namespace quendra
