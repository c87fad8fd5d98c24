#include "platform/haptics/Haptics.h"

#include "platform/content/Content.h"
#include "platform/runtime/Log.h"

#include <algorithm>
#include <fmt/format.h>

namespace platform {

// An early pulse may outlast a later one, so the largest end counts. The default "Fail" gives
// max(0.18, 0.25 + 0.25) = 0.5 s; no pulses give 0.
float VibrationPreset::Length() const {
  float end = 0.0f;
  for (const HapticPulse& p : pulses) end = std::max(end, p.start + p.duration);
  return end;
}

std::vector<VibrationPreset> DefaultVibrationPresets() {
  // Light taps use the high-frequency motor; heavier kinds lean on the low-frequency one.
  return {
      {"Success", {{0.0f, 0.25f, 0.6f, 0.06f}, {0.12f, 0.45f, 0.9f, 0.09f}}},
      {"Fail", {{0.0f, 0.9f, 0.4f, 0.18f}, {0.25f, 0.6f, 0.2f, 0.25f}}},
      {"Light", {{0.0f, 0.1f, 0.35f, 0.04f}}},
      {"Medium", {{0.0f, 0.45f, 0.6f, 0.07f}}},
      {"Hard", {{0.0f, 1.0f, 0.8f, 0.14f}}},
  };
}

std::vector<VibrationPreset> ParseVibrationPresets(const JsonCursor& cursor) {
  cursor.ExpectOnly({"presets"});
  std::vector<VibrationPreset> out;
  for (const JsonCursor& p : cursor["presets"].Elements()) {
    p.ExpectOnly({"name", "pulses"});
    VibrationPreset preset;
    preset.name = p.Get<std::string>("name", NotEmpty);
    // FindPreset returns the first match, so a second preset of the same name could never be
    // played.
    for (const VibrationPreset& other : out)
      if (other.name == preset.name) p["name"].Fail("preset '" + preset.name + "' is listed twice");
    const JsonCursor pulses = p["pulses"];
    if (pulses.Size() == 0) pulses.Fail("expected at least one pulse");
    for (const JsonCursor& u : pulses.Elements()) {
      u.ExpectOnly({"start", "low", "high", "duration"});
      HapticPulse pulse;
      pulse.start = u.GetOr("start", 0.0f, NonNegative);
      pulse.low = u.Get<float>("low", InRange(0.0, 1.0));
      pulse.high = u.Get<float>("high", InRange(0.0, 1.0));
      pulse.duration = u.Get<float>("duration", InRange(0.001, 10.0));
      preset.pulses.push_back(pulse);
    }
    // SendDue stops at the first pulse not yet due, so one out of order would hold back those
    // after it. Equal starts keep their file order.
    std::stable_sort(preset.pulses.begin(), preset.pulses.end(),
                     [](const HapticPulse& a, const HapticPulse& b) { return a.start < b.start; });
    out.push_back(std::move(preset));
  }
  return out;
}

Haptics::Haptics(Engine& engine, std::unique_ptr<RumbleDevice> device) : engine_(engine), device_(std::move(device)) {
  SetPresets(DefaultVibrationPresets());
}

Haptics::~Haptics() = default;

void Haptics::SetPresets(std::vector<VibrationPreset> presets) {
  // Clears current_ before the list it points into is replaced; otherwise SendDue would read a
  // destroyed preset.
  Stop();
  presets_ = std::move(presets);
}

const VibrationPreset* Haptics::FindPreset(std::string_view name) const {
  for (const VibrationPreset& p : presets_)
    if (p.name == name) return &p;
  return nullptr;
}

bool Haptics::Play(std::string_view name) {
  const VibrationPreset* preset = FindPreset(name);
  if (!preset) {
    if (std::find(warned_.begin(), warned_.end(), name) == warned_.end()) {
      warned_.emplace_back(name);
      LogWarn(fmt::format("haptics: there is no vibration preset named '{}'", name));
    }
    return false;
  }
  current_ = preset;
  startedAt_ = engine_.GetTime().realTime;
  nextPulse_ = 0;
  const bool connected = device_ && device_->IsConnected();
  // At 2000 records the first 1000 go and this play becomes the 1001st, so the costly shift comes
  // once per 1000 plays.
  if (records_.size() >= kMaxRecords)
    records_.erase(records_.begin(), records_.begin() + static_cast<std::ptrdiff_t>(kMaxRecords / 2));
  // Grown by doubling, but never past the cap (doubling went on to 32,768 records, 60 % more memory).
  if (records_.size() == records_.capacity() && records_.capacity() < kMaxRecords)
    records_.reserve(std::min(kMaxRecords, std::max<std::size_t>(64, 2 * records_.capacity())));
  records_.push_back(HapticRecord{preset->name, startedAt_, connected});
  SendDue();
  return true;
}

void Haptics::Stop() {
  if (current_ && device_ && device_->IsConnected()) device_->StopRumble();
  current_ = nullptr;
  nextPulse_ = 0;
}

void Haptics::OnFrameUpdate(float /*deltaTime*/) { SendDue(); }

void Haptics::SendDue() {
  if (!current_) return;
  const double elapsed = engine_.GetTime().realTime - startedAt_;
  // A long frame can make several pulses due; they are sent in order. The second pulse of
  // "Success" goes out on the first frame at least 0.12 s after the start.
  while (nextPulse_ < current_->pulses.size() && current_->pulses[nextPulse_].start <= elapsed + 1e-9) {
    const HapticPulse& p = current_->pulses[nextPulse_++];
    if (device_ && device_->IsConnected()) device_->Rumble(p.low, p.high, p.duration);
  }
  if (nextPulse_ >= current_->pulses.size()) current_ = nullptr;  // the motors stop by themselves
}

}  // namespace platform
