/*
 * Makes speech audio for tests and converts between WAVE files and float sample buffers.
 * synthesizeSpeech runs the flite program, waits for it to end and loads its output through
 * readWaveFile; asCallAudio and appendSilence work on samples in memory. Reader and writer go
 * through little-endian helpers, so the byte order of the machine does not matter.
 */
#include "tests/support/synthesized_speech.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace quendra::testing {
namespace {

// Builds the value from the last byte down: 80 BB 00 00 becomes 0xBB80, or 48000. The bounds check
// covers every header field the reader asks for, so a file cut short throws.
std::uint32_t readLittleEndian(const std::vector<char>& bytes, std::size_t at, int size) {
    if (at + static_cast<std::size_t>(size) > bytes.size())
        throw std::runtime_error("truncated WAVE file");
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// Runs a program found through PATH and waits for it, so its output is complete on return. No
// shell is involved, so spaces and quotes in an argument need no escaping. The argv pointers refer
// into arguments, and the list must end with a null pointer.
void run(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number rather than -1, hence the comparison with 0.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        throw std::runtime_error("cannot run " + arguments[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(arguments[0] + " failed");
}

void appendLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void writeWaveFile(const std::filesystem::path& path, const PcmAudioBuffer& buffer) {
    const auto dataBytes = static_cast<std::uint32_t>(buffer.samples.size() * 2);
    const auto rate = static_cast<std::uint32_t>(buffer.sampleRate);
    std::string wav = "RIFF";
    // The RIFF size leaves out its own first eight bytes: 44 header bytes less 8 make 36, plus the
    // samples.
    appendLittleEndian(wav, 36 + dataBytes, 4);
    wav += "WAVEfmt ";
    appendLittleEndian(wav, 16, 4);
    appendLittleEndian(wav, 1, 2);  // PCM
    appendLittleEndian(wav, buffer.channelCount, 2);
    appendLittleEndian(wav, rate, 4);
    // Bytes per second: 48000 Hz in stereo gives 48000 * 2 * 2 = 192000.
    appendLittleEndian(wav, rate * buffer.channelCount * 2, 4);
    appendLittleEndian(wav, buffer.channelCount * 2, 2);
    appendLittleEndian(wav, 16, 2);
    wav += "data";
    appendLittleEndian(wav, dataBytes, 4);
    for (float sample : buffer.samples) {
        // Clamping comes first because a sample beyond 1 would not fit 16 bits after scaling. 1.0
        // becomes 32767 and -1.0 becomes -32767.
        const auto value =
            static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
        appendLittleEndian(wav, static_cast<std::uint16_t>(value), 2);
    }
    std::ofstream(path, std::ios::binary) << wav;
}

PcmAudioBuffer readWaveFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        throw std::runtime_error("not a WAVE file: " + path.string());
    PcmAudioBuffer buffer;
    bool haveFormat = false;
    // Walks the chunks after the 12-byte header, passing over unknown ones. Samples count only
    // once the format has been checked.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.data() + at, 4);
        const std::uint32_t size = readLittleEndian(bytes, at + 4, 4);
        const std::size_t body = at + 8;
        if (id == "fmt ") {
            if (readLittleEndian(bytes, body, 2) != 1 ||
                readLittleEndian(bytes, body + 14, 2) != 16)
                throw std::runtime_error("not 16-bit PCM: " + path.string());
            buffer.channelCount = readLittleEndian(bytes, body + 2, 2);
            buffer.sampleRate = readLittleEndian(bytes, body + 4, 4);
            haveFormat = true;
        } else if (id == "data" && haveFormat) {
            // The declared size is limited to the bytes present, so a header that claims too much
            // still yields the samples that are there.
            const std::size_t count = std::min<std::size_t>(size, bytes.size() - body) / 2;
            buffer.samples.reserve(count);
            for (std::size_t i = 0; i < count; ++i) {
                const auto sample =
                    static_cast<std::int16_t>(readLittleEndian(bytes, body + 2 * i, 2));
                buffer.samples.push_back(static_cast<float>(sample) / 32768.0f);
            }
            return buffer;
        }
        // Chunks are padded to an even length: one of 5 bytes takes 6, and without the extra byte
        // the next id would be read one byte early.
        at = body + size + (size % 2);
    }
    throw std::runtime_error("no audio in " + path.string());
}

PcmAudioBuffer synthesizeSpeech(const std::string& text, const std::string& voice) {
    char pattern[] = "/tmp/quendra-speech-XXXXXX";
    const int fd = mkstemp(pattern);
    if (fd < 0) throw std::runtime_error("cannot make a temporary file");
    close(fd);
    const std::filesystem::path wave = std::string(pattern) + ".wav";
    // mkstemp reserved a unique name by creating the file; renaming it adds the .wav ending.
    std::filesystem::rename(pattern, wave);
    run({"flite", "-voice", voice, "-t", text, "-o", wave.string()});
    PcmAudioBuffer speech = readWaveFile(wave);
    std::filesystem::remove(wave);
    return speech;
}

PcmAudioBuffer asCallAudio(const PcmAudioBuffer& mono) {
    PcmAudioBuffer call{{}, 2, 48000};
    const double step = mono.sampleRate / call.sampleRate;
    // Stops while index + 1 is still a valid sample, so a buffer of one sample or none gives no
    // audio. At position 2.25 the value is 0.75 of sample 2 plus 0.25 of sample 3, written once
    // for each channel.
    for (double position = 0; position + 1 < static_cast<double>(mono.samples.size());
         position += step) {
        const auto index = static_cast<std::size_t>(position);
        const double fraction = position - static_cast<double>(index);
        const auto value = static_cast<float>(mono.samples[index] * (1 - fraction) +
                                              mono.samples[index + 1] * fraction);
        call.samples.insert(call.samples.end(), {value, value});
    }
    return call;
}

void appendSilence(PcmAudioBuffer& buffer, double seconds) {
    // Frames are cut to a whole number before multiplying by the channels, so the channels stay
    // aligned: 0.5 s of 48 kHz stereo adds 24000 frames, or 48000 values.
    buffer.samples.resize(
        buffer.samples.size() +
            static_cast<std::size_t>(seconds * buffer.sampleRate) * buffer.channelCount,
        0.0f);
}

}  // namespace quendra::testing
