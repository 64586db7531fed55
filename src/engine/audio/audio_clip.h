#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A decoded sound: interleaved samples in [-1, 1] at a fixed rate. Loaded from PCM WAV files
// (8-bit unsigned or 16-bit signed, mono or stereo) through Resources::LoadAsset<AudioClip>.
class AudioClip {
  public:
    AudioClip(std::string name, int channels, int frequency, std::vector<float> samples);

    // Null after an error line naming the file, for an unreadable, malformed or truncated file.
    static std::shared_ptr<AudioClip> LoadFromFile(const std::filesystem::path& file);
    // Decodes the bytes of a WAV file; `label` names it in error lines.
    static std::shared_ptr<AudioClip> FromWav(std::string_view bytes, std::string name,
                                              const std::string& label);

    // The file name without its extension ("ButtonClick").
    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    // Sample frames (one sample per channel each).
    int64_t frames() const { return static_cast<int64_t>(samples_.size()) / channels_; }
    double length() const { return static_cast<double>(frames()) / frequency_; }
    const std::vector<float>& samples() const { return samples_; }

  private:
    std::string name_;
    int channels_;
    int frequency_;
    std::vector<float> samples_;
};

}  // namespace engine
