#include "platform/audio/SdlMixerBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>

#include <SDL.h>
#include <SDL_mixer.h>
#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#include "platform/runtime/Log.h"

namespace platform {

namespace {

// SDL_mixer's functions that the backend calls. The window build opens the library when a backend is
// first made instead of linking it: it and the libraries it brings (codecs, sound servers' clients,
// about sixty) cost every process tens of millions of instructions at start-up, and a process that
// plays no sound (headless, the sims, the tools) never needs them. The browser build links it.
// Each as (the backend's name for it, SDL_mixer's).
#define EMBERFROST_MIXER_FUNCTIONS(X)       \
  X(openAudioDevice, Mix_OpenAudioDevice)   \
  X(querySpec, Mix_QuerySpec)               \
  X(allocateChannels, Mix_AllocateChannels) \
  X(setPostMix, Mix_SetPostMix)             \
  X(haltChannel, Mix_HaltChannel)           \
  X(freeChunk, Mix_FreeChunk)               \
  X(closeAudio, Mix_CloseAudio)             \
  X(quickLoadRaw, Mix_QuickLoad_RAW)        \
  X(playing, Mix_Playing)                   \
  X(volume, Mix_Volume)                     \
  X(playChannelTimed, Mix_PlayChannelTimed) \
  X(setPosition, Mix_SetPosition)           \
  X(masterVolume, Mix_MasterVolume)

struct MixerFunctions {
#define EMBERFROST_MIXER_SLOT(field, function) decltype(&::function) field = nullptr;
  EMBERFROST_MIXER_FUNCTIONS(EMBERFROST_MIXER_SLOT)
#undef EMBERFROST_MIXER_SLOT
};

#ifdef __EMSCRIPTEN__
const MixerFunctions* LoadMixer(std::string& /*problem*/) {
  static const MixerFunctions linked{
#define EMBERFROST_MIXER_LINKED(field, function) &::function,
      EMBERFROST_MIXER_FUNCTIONS(EMBERFROST_MIXER_LINKED)
#undef EMBERFROST_MIXER_LINKED
  };
  return &linked;
}
#else
constexpr const char* kMixerLibrary = "libSDL2_mixer-2.0.so.0";

// Opened once per process and kept open (the library keeps threads and state of its own).
const MixerFunctions* LoadMixer(std::string& problem) {
  static std::string failure;
  static const MixerFunctions* loaded = []() -> const MixerFunctions* {
    void* library = dlopen(kMixerLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* error = dlerror();
      failure = std::string("cannot open ") + kMixerLibrary + ": " + (error ? error : "unknown error");
      return nullptr;
    }
    static MixerFunctions functions;
    bool complete = true;
    const auto find = [&](auto& slot, const char* name) {
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library, name));
      if (!slot && complete) {
        complete = false;
        failure = std::string(kMixerLibrary) + " has no " + name;
      }
    };
#define EMBERFROST_MIXER_FIND(field, function) find(functions.field, #function);
    EMBERFROST_MIXER_FUNCTIONS(EMBERFROST_MIXER_FIND)
#undef EMBERFROST_MIXER_FIND
    return complete ? &functions : nullptr;
  }();
  if (!loaded) problem = failure;
  return loaded;
}
#endif

// The backend's calls come here only once the device is open, which needs the library.
const MixerFunctions& Mix() {
  std::string unused;
  return *LoadMixer(unused);
}

}  // namespace

SdlMixerBackend::SdlMixerBackend(Options options) : options_(options) {
  std::string problem;
  if (!LoadMixer(problem)) {
    LogWarn("Audio: " + problem + "; sound is off");
    return;
  }
  if (!OpenDevice()) {
    const std::string reason = SDL_GetError();
    // The environment's SDL_AUDIODRIVER would win over a normal hint, hence the override priority.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    if (OpenDevice()) {
      dummy_ = true;
      LogWarn("Audio: no sound device (" + reason + "); playing silently through SDL's dummy driver");
    } else {
      LogWarn("Audio: no sound device (" + reason + ") and SDL's dummy driver failed too (" + SDL_GetError() +
              "); sound is off");
    }
  }
  if (!open_) return;
  const char* driver = SDL_GetCurrentAudioDriver();
  dummy_ = driver != nullptr && std::strcmp(driver, "dummy") == 0;
  int frequency = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix().querySpec(&frequency, &format, &channels);
  deviceRate_ = frequency;
  deviceFormat_ = format;
  deviceChannels_ = channels;
  channels_.resize(static_cast<std::size_t>(Mix().allocateChannels(std::max(1, options_.channels))));
  if (deviceFormat_ == AUDIO_S16SYS && deviceChannels_ == 2) Mix().setPostMix(&SdlMixerBackend::MeasureOutput, this);
}

void SdlMixerBackend::MeasureOutput(void* self, std::uint8_t* stream, int length) {
  auto* backend = static_cast<SdlMixerBackend*>(self);
  const std::size_t frames = static_cast<std::size_t>(length) / (2 * sizeof(std::int16_t));
  int left = 0;
  int right = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    std::int16_t pair[2];
    std::memcpy(pair, stream + i * sizeof(pair), sizeof(pair));
    left = std::max(left, std::abs(static_cast<int>(pair[0])));
    right = std::max(right, std::abs(static_cast<int>(pair[1])));
  }
  const auto raise = [](std::atomic<int>& peak, int value) {
    int seen = peak.load(std::memory_order_relaxed);
    while (value > seen && !peak.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {}
  };
  raise(backend->leftPeak_, left);
  raise(backend->rightPeak_, right);
}

SdlMixerBackend::OutputPeaks SdlMixerBackend::TakeOutputPeaks() {
  return OutputPeaks{leftPeak_.exchange(0, std::memory_order_relaxed),
                     rightPeak_.exchange(0, std::memory_order_relaxed)};
}

bool SdlMixerBackend::OpenDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  // Stereo in our own sample format; SDL converts to whatever the hardware wants.
  if (Mix().openAudioDevice(options_.sampleRate, AUDIO_S16SYS, 2, options_.chunkSize, nullptr, 0) != 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  open_ = true;
  return true;
}

SdlMixerBackend::~SdlMixerBackend() {
  if (!open_) return;
  Mix().setPostMix(nullptr, nullptr);
  Mix().haltChannel(-1);
  for (const auto& buffer : buffers_) {
    if (buffer->chunk != nullptr) Mix().freeChunk(buffer->chunk);
  }
  Mix().closeAudio();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlMixerBackend::DriverName() const {
  const char* driver = open_ ? SDL_GetCurrentAudioDriver() : nullptr;
  return driver != nullptr ? driver : "";
}

BufferId SdlMixerBackend::AddBuffer(const SoundBuffer& buffer) {
  auto converted = std::make_unique<Buffer>();
  if (open_ && !buffer.samples.empty()) {
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, 1, buffer.sampleRate, deviceFormat_, static_cast<Uint8>(deviceChannels_),
                          deviceRate_) < 0) {
      LogWarn(std::string("Audio: cannot convert a sound to the device's format (") + SDL_GetError() + ")");
    } else {
      const auto bytes = buffer.samples.size() * sizeof(std::int16_t);
      converted->data.resize(bytes * static_cast<std::size_t>(std::max(1, cvt.len_mult)));
      std::memcpy(converted->data.data(), buffer.samples.data(), bytes);
      cvt.len = static_cast<int>(bytes);
      cvt.buf = converted->data.data();
      if (cvt.needed != 0 && SDL_ConvertAudio(&cvt) == 0) {
        converted->data.resize(static_cast<std::size_t>(cvt.len_cvt));
      } else if (cvt.needed != 0) {
        converted->data.clear();
      } else {
        converted->data.resize(bytes);
      }
      if (!converted->data.empty()) {
        converted->chunk = Mix().quickLoadRaw(converted->data.data(), static_cast<Uint32>(converted->data.size()));
      }
    }
  }
  buffers_.push_back(std::move(converted));
  return buffers_.size() - 1;
}

int SdlMixerBackend::FindFreeChannel() const {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (Mix().playing(static_cast<int>(i)) == 0) return static_cast<int>(i);
  }
  return -1;
}

bool SdlMixerBackend::StartVoice(const VoiceStart& start) {
  if (!open_ || start.buffer >= buffers_.size() || buffers_[start.buffer]->chunk == nullptr) return false;
  const int channel = FindFreeChannel();
  if (channel < 0) return false;
  Release(channel);  // a voice that ended but was not yet noticed
  Channel& slot = channels_[static_cast<std::size_t>(channel)];
  slot.voice = start.voice;
  slot.position = start.position;
  // Effects are set before the chunk starts so that its first samples are already panned.
  Mix().volume(channel, static_cast<int>(std::lround(std::clamp(start.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
  ApplyPosition(channel);
  if (Mix().playChannelTimed(channel, buffers_[start.buffer]->chunk, 0, -1) < 0) {
    slot = Channel{};
    return false;
  }
  voiceChannels_[start.voice] = channel;
  return true;
}

void SdlMixerBackend::ApplyPosition(int channel) {
  const Channel& slot = channels_[static_cast<std::size_t>(channel)];
  if (!slot.position) {
    Mix().setPosition(channel, 0, 0);  // 0, 0 removes the effect: plain centred playback
    return;
  }
  const SpatialMix mix = ComputeSpatialMix(listenerPosition_, listenerForward_, *slot.position, spatial_);
  const auto angle = static_cast<Sint16>(std::lround(mix.angle) % 360);
  Mix().setPosition(channel, angle, static_cast<Uint8>(std::lround(mix.attenuation * 255.0f)));
}

void SdlMixerBackend::Release(int channel) {
  Channel& slot = channels_[static_cast<std::size_t>(channel)];
  // Voice 0 marks a free slot, which has no map entry.
  if (slot.voice != 0) voiceChannels_.erase(slot.voice);
  slot = Channel{};
}

void SdlMixerBackend::StopVoice(VoiceId voice) {
  const auto found = voiceChannels_.find(voice);
  if (found == voiceChannels_.end()) return;
  const int channel = found->second;
  Mix().haltChannel(channel);
  Release(channel);
}

void SdlMixerBackend::MoveVoice(VoiceId voice, glm::vec3 position) {
  const auto found = voiceChannels_.find(voice);
  if (found == voiceChannels_.end()) return;
  channels_[static_cast<std::size_t>(found->second)].position = position;
  ApplyPosition(found->second);
}

bool SdlMixerBackend::IsVoicePlaying(VoiceId voice) const {
  const auto found = voiceChannels_.find(voice);
  return found != voiceChannels_.end() && Mix().playing(found->second) != 0;
}

void SdlMixerBackend::SetListener(glm::vec3 position, glm::vec3 forward) {
  listenerPosition_ = position;
  listenerForward_ = forward;
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    // Voices without a position do not depend on the listener and are left alone.
    if (channels_[i].voice != 0 && channels_[i].position) ApplyPosition(static_cast<int>(i));
  }
}

// Only stored: a sounding voice takes it up at its next move or listener change.
void SdlMixerBackend::SetSpatial(const SpatialSettings& spatial) { spatial_ = spatial; }

void SdlMixerBackend::SetMasterGain(float gain) {
  if (!open_) return;
  Mix().masterVolume(static_cast<int>(std::lround(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME)));
}

void SdlMixerBackend::Update() {
  for (std::size_t i = 0; i < channels_.size(); ++i) {
    if (channels_[i].voice != 0 && Mix().playing(static_cast<int>(i)) == 0) Release(static_cast<int>(i));
  }
}

}  // namespace platform
