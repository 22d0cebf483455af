#pragma once

#include <filesystem>
#include <string>

#include "core/speech/pcm_audio_buffer.hpp"

namespace quendra::testing {

// Reads a 16-bit PCM WAVE file; throws std::runtime_error for anything else.
PcmAudioBuffer readWaveFile(const std::filesystem::path& path);

// Writes the buffer as a 16-bit PCM WAVE file, samples clamped to -1…1.
void writeWaveFile(const std::filesystem::path& path, const PcmAudioBuffer& buffer);

// Real speech for tests: `text` spoken by flite's `voice` (slt and rms speak at 16 kHz,
// kal at 8 kHz), made in a temporary file and read back.
PcmAudioBuffer synthesizeSpeech(const std::string& text, const std::string& voice = "slt");

// The audio as a call delivers it: 48 kHz stereo, by linear interpolation.
PcmAudioBuffer asCallAudio(const PcmAudioBuffer& mono);

// `seconds` of silence in the buffer's format, appended.
void appendSilence(PcmAudioBuffer& buffer, double seconds);

}  // namespace quendra::testing
