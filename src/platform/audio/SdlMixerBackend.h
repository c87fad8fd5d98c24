#pragma once
// The window build's sound output through SDL2_mixer. Positioned voices are panned by their direction
// from the listener and faded with distance (SpatialSettings). When the machine has no sound device the
// backend falls back to SDL's dummy driver with one warning, and the game goes on without sound.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioBackend.h"

struct Mix_Chunk;

namespace platform {

class SdlMixerBackend : public AudioBackend {
 public:
  struct Options {
    int sampleRate = 44100;  // [Hz] requested device rate
    int channels = 32;       // voices that can sound at once; a start beyond them is dropped
    int chunkSize = 1024;    // [samples] device buffer; smaller is quicker to react, costlier
  };
  // Opens the device, or the dummy driver with a warning in the engine log.
  explicit SdlMixerBackend(Options options);
  SdlMixerBackend() : SdlMixerBackend(Options{}) {}
  ~SdlMixerBackend() override;
  SdlMixerBackend(const SdlMixerBackend&) = delete;
  SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

  BufferId AddBuffer(const SoundBuffer& buffer) override;
  bool StartVoice(const VoiceStart& start) override;
  void StopVoice(VoiceId voice) override;
  void MoveVoice(VoiceId voice, glm::vec3 position) override;
  bool IsVoicePlaying(VoiceId voice) const override;
  void SetListener(glm::vec3 position, glm::vec3 forward) override;
  void SetSpatial(const SpatialSettings& spatial) override;
  void SetMasterGain(float gain) override;
  void Update() override;

  // False only when even the dummy driver could not be opened: then nothing ever plays.
  bool IsOpen() const { return open_; }
  bool UsesDummyDriver() const { return dummy_; }
  std::string DriverName() const;  // SDL's name for the audio driver in use ("dummy", "pulseaudio", ...)

  // Peak levels of what was sent to the device since the last call, per side (32767 = full scale).
  // Measured on the mixed output, after panning and volumes: what a listener would hear.
  struct OutputPeaks {
    int left = 0;
    int right = 0;
  };
  OutputPeaks TakeOutputPeaks();

 private:
  struct Buffer {
    std::vector<std::uint8_t> data;  // in the device's format; the chunk points into it
    Mix_Chunk* chunk = nullptr;
  };
  struct Channel {
    VoiceId voice = 0;
    std::optional<glm::vec3> position;
  };
  bool OpenDevice();
  static void MeasureOutput(void* self, std::uint8_t* stream, int length);
  int FindFreeChannel() const;
  void ApplyPosition(int channel);
  void Release(int channel);

  Options options_;
  bool open_ = false;
  bool dummy_ = false;
  int deviceRate_ = 0;
  std::uint16_t deviceFormat_ = 0;
  int deviceChannels_ = 0;
  std::vector<std::unique_ptr<Buffer>> buffers_;
  std::vector<Channel> channels_;
  std::unordered_map<VoiceId, int> voiceChannels_;
  glm::vec3 listenerPosition_{0.0f};
  glm::vec3 listenerForward_{0.0f, 0.0f, -1.0f};
  SpatialSettings spatial_;
  // Written on SDL's audio thread, read on the main thread.
  std::atomic<int> leftPeak_{0};
  std::atomic<int> rightPeak_{0};
};

}  // namespace platform
