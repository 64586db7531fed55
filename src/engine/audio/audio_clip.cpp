/*
 * Turns the bytes of a RIFF/WAVE file into a clip of interleaved float samples. The loader reads
 * the whole file into memory and hands it to the parser, which walks the chunks in file order,
 * checks the format chunk and decodes the data chunk with it. The walk ends at the first data
 * chunk, so whatever follows is not looked at. A failure logs one error line and gives null
 * instead of a partly filled clip.
 */
#include "engine/audio/audio_clip.h"

#include <optional>

#include "engine/file_system.h"
#include "engine/log.h"

namespace engine {
namespace {

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Little-endian, put together byte by byte, so the host's byte order and alignment do not matter.
// Going through uint8_t keeps a byte of 0x80 or more from being sign-extended over the others. The
// caller makes sure that at + 3 lies within b.
uint32_t ReadU32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

uint16_t ReadU16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1])
                                                                   << 8);
}

struct Format {
    int channels = 0;
    int frequency = 0;
    int bits = 0;
};

// The "fmt " chunk, or an explanation of why it cannot be played.
std::optional<Format> ReadFormat(std::string_view chunk, std::string& error) {
    // The fields read below end at byte 16, where the two bytes of the sample size stop.
    if (chunk.size() < 16) {
        error = "format chunk too short";
        return std::nullopt;
    }
    uint16_t tag = ReadU16(chunk, 0);
    // The extensible header names the real format in the first two bytes of its sub-format.
    if (tag == kFormatExtensible && chunk.size() >= 26) tag = ReadU16(chunk, 24);
    Format f;
    f.channels = ReadU16(chunk, 2);
    // A rate of 2^31 or more turns negative here (0xFFFFFFFF gives -1) and is refused by the check
    // for a positive rate.
    f.frequency = static_cast<int>(ReadU32(chunk, 4));
    f.bits = ReadU16(chunk, 14);
    if (tag != kFormatPcm)
        error = "format " + std::to_string(tag) + " is not PCM";
    else if (f.channels != 1 && f.channels != 2)
        error = std::to_string(f.channels) + " channels (mono or stereo only)";
    else if (f.bits != 8 && f.bits != 16)
        error = std::to_string(f.bits) + "-bit samples (8 or 16 only)";
    else if (f.frequency <= 0)
        error = "sample rate " + std::to_string(f.frequency);
    else
        return f;
    return std::nullopt;
}

std::vector<float> Decode(std::string_view data, const Format& f) {
    const size_t bytesPerSample = static_cast<size_t>(f.bits / 8);
    const size_t frameBytes = bytesPerSample * static_cast<size_t>(f.channels);
    // Whole frames only: 16-bit stereo takes 4 bytes a frame, so 10 bytes give 2 frames, 4
    // samples, and the last 2 bytes are dropped.
    const size_t count = data.size() / frameBytes * static_cast<size_t>(f.channels);
    std::vector<float> samples(count);
    for (size_t i = 0; i < count; ++i) {
        if (f.bits == 8) {
            // Unsigned with its middle at 128: 0 gives -1, 128 gives 0 and 255 about 0.992.
            samples[i] = (static_cast<float>(static_cast<uint8_t>(data[i])) - 128.f) / 128.f;
        } else {
            samples[i] = static_cast<float>(static_cast<int16_t>(ReadU16(data, i * 2))) / 32768.f;
        }
    }
    return samples;
}

}  // namespace

// Values below 1 are raised to 1 because frames() and length() divide by them.
AudioClip::AudioClip(std::string name, int channels, int frequency, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(channels < 1 ? 1 : channels),
      frequency_(frequency < 1 ? 1 : frequency),
      samples_(std::move(samples)) {}

std::shared_ptr<AudioClip> AudioClip::LoadFromFile(const std::filesystem::path& file) {
    std::string bytes;
    if (FileResult r = FileSystem::Default().ReadFile(file, bytes); !r) {
        Log::Error("Audio clip '" + file.string() + "' could not be read: " + r.error);
        return nullptr;
    }
    return FromWav(bytes, file.stem().string(), file.string());
}

std::shared_ptr<AudioClip> AudioClip::FromWav(std::string_view bytes, std::string name,
                                              const std::string& label) {
    auto fail = [&label](const std::string& why) {
        Log::Error("Audio clip '" + label + "' is not a playable WAV file: " + why);
        return nullptr;
    };
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        return fail("no RIFF/WAVE header");
    }
    std::optional<Format> format;
    std::string error;
    size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::string_view id = bytes.substr(at, 4);
        const size_t size = ReadU32(bytes, at + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so the subtraction cannot wrap, while
        // adding a huge size to body could where size_t has 32 bits.
        if (size > bytes.size() - body) {
            return fail("chunk '" + std::string(id) +
                        "' runs past the end of the file (truncated)");
        }
        const std::string_view chunk = bytes.substr(body, size);
        if (id == "fmt ") {
            format = ReadFormat(chunk, error);
            if (!format) return fail(error);
        } else if (id == "data") {
            if (!format) return fail("data before the format chunk");
            return std::make_shared<AudioClip>(std::move(name), format->channels, format->frequency,
                                               Decode(chunk, *format));
        }
        // A chunk of 5 bytes with its body at 20 puts the next header at 26. A missing pad byte at
        // the end of the file just ends the loop.
        at = body + size + (size & 1);  // chunks are padded to an even size
    }
    return fail(format ? "no data chunk" : "no format chunk");
}

}  // namespace engine
