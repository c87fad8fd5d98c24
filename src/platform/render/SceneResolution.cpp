#include "platform/render/SceneResolution.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

float Top(const SceneResolutionConfig& config, float pixelRatio) {
  const float ratio = std::isfinite(pixelRatio) && pixelRatio > 0.0f ? pixelRatio : 1.0f;
  return std::min(ratio, config.maxRatio);
}

float Bottom(const SceneResolutionConfig& config, float pixelRatio) {
  return std::min(config.minRatio, Top(config, pixelRatio));
}

// The mean of the newest `count` of `times`.
double MeanOfLast(const std::vector<double>& times, std::size_t count) {
  const auto first = times.end() - static_cast<std::ptrdiff_t>(count);
  return std::accumulate(first, times.end(), 0.0) / static_cast<double>(count);
}

}  // namespace

SceneResolution::SceneResolution(SceneResolutionConfig config) : config_(config) {
  config_.maxRatio = std::max(config_.maxRatio, 0.1f);
  config_.minRatio = std::clamp(config_.minRatio, 0.1f, config_.maxRatio);
  if (!(config_.step > 0.05f && config_.step < 0.99f)) config_.step = 0.84f;
  config_.judgedFrames = std::max(config_.judgedFrames, 1);
  config_.calmFrames = std::max(config_.calmFrames, config_.judgedFrames);
}

int SceneResolution::LowestRung(float pixelRatio) const {
  const float top = Top(config_, pixelRatio), bottom = Bottom(config_, pixelRatio);
  int rung = 0;
  // A rung whose ratio would be within 10 % of the bottom is the bottom itself.
  while (top * std::pow(config_.step, static_cast<float>(rung + 1)) > bottom * 1.1f) ++rung;
  return top > bottom * 1.1f ? rung + 1 : 0;
}

float SceneResolution::SceneRatio(float pixelRatio) const {
  const float top = Top(config_, pixelRatio), bottom = Bottom(config_, pixelRatio);
  const int rung = std::min(rung_, LowestRung(pixelRatio));
  return std::max(bottom, top * std::pow(config_.step, static_cast<float>(rung)));
}

float SceneResolution::Scale(float pixelRatio) const {
  const float ratio = std::isfinite(pixelRatio) && pixelRatio > 0.0f ? pixelRatio : 1.0f;
  return std::clamp(SceneRatio(pixelRatio) / ratio, 0.0f, 1.0f);
}

void SceneResolution::Move(int rung) {
  probing_ = rung < rung_;
  rung_ = rung;
  ++changes_;
  sinceMove_ = 0;
  recent_.clear();
}

void SceneResolution::NoteFrame(double seconds, double budgetSeconds, float pixelRatio) {
  const float ratio = std::isfinite(pixelRatio) && pixelRatio > 0.0f ? pixelRatio : 1.0f;
  if (std::abs(ratio - ratio_) > 0.01f * ratio) {
    // A screen of another density has a ladder of its own, tried afresh from its top.
    if (ratio_ > 0.0f && (rung_ != 0 || ceiling_ != 0)) ++changes_;
    ratio_ = ratio;
    rung_ = ceiling_ = 0;
    probing_ = false;
    sinceMove_ = 0;
    recent_.clear();
  }
  if (!(seconds > 0.0) || !(budgetSeconds > 0.0) || seconds > config_.stallSeconds) return;
  const int lowest = LowestRung(pixelRatio);
  rung_ = std::min(rung_, lowest);
  recent_.push_back(seconds);
  if (recent_.size() > static_cast<std::size_t>(config_.calmFrames)) recent_.erase(recent_.begin());
  ++sinceMove_;
  const auto judged = static_cast<std::size_t>(config_.judgedFrames);
  if (recent_.size() >= judged && MeanOfLast(recent_, judged) > budgetSeconds * config_.slowFactor) {
    // A rung up that proves slow before its trial is over is the ceiling for good.
    if (probing_) ceiling_ = rung_ + 1;
    if (rung_ < lowest)
      Move(rung_ + 1);
    else
      recent_.clear();  // at the bottom already: judge afresh
    return;
  }
  // The trial of a rung up lasts as long as two calms.
  if (probing_ && sinceMove_ >= 2 * static_cast<std::int64_t>(config_.calmFrames)) probing_ = false;
  const auto calm = static_cast<std::size_t>(config_.calmFrames);
  if (rung_ > ceiling_ && recent_.size() >= calm && MeanOfLast(recent_, calm) <= budgetSeconds * config_.calmFactor)
    Move(rung_ - 1);
}

}  // namespace platform
