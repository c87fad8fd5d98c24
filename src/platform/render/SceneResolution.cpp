#include "platform/render/SceneResolution.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

namespace {

float ValidRatio(float ratio) { return std::isfinite(ratio) && ratio > 0.0f ? ratio : 1.0f; }

// Ratios from `top` down by `step` a rung to `bottom` (a rung within 10 % of the bottom is the bottom).
std::vector<float> Steps(float top, float bottom, float step) {
  std::vector<float> ratios{top};
  if (top <= bottom * 1.1f) return ratios;
  for (float r = top * step; r > bottom * 1.1f; r *= step) ratios.push_back(r);
  ratios.push_back(bottom);
  return ratios;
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
  config_.minCanvasRatio = std::max(config_.minCanvasRatio, 0.1f);
  if (!(config_.step > 0.05f && config_.step < 0.99f)) config_.step = 0.84f;
  if (!(config_.canvasStep > 0.05f && config_.canvasStep < 0.99f)) config_.canvasStep = 0.75f;
  config_.judgedFrames = std::max(config_.judgedFrames, 1);
  config_.calmFrames = std::max(config_.calmFrames, config_.judgedFrames);
  config_.quickFrames = std::clamp(config_.quickFrames, 1, config_.judgedFrames);
  config_.settleFrames = std::max(config_.settleFrames, 0);
}

std::vector<PixelRatios> SceneResolution::Ladder(float screenRatio, bool framebufferAdjustable) const {
  const float screen = ValidRatio(screenRatio);
  const float top = std::min(screen, config_.maxRatio);
  const float sceneFloor = std::min(config_.minRatio, top);
  std::vector<PixelRatios> ladder;
  for (float scene : Steps(top, sceneFloor, config_.step)) ladder.push_back({screen, scene});
  if (framebufferAdjustable) {
    const std::vector<float> framebuffers = Steps(screen, std::min(config_.minCanvasRatio, screen), config_.canvasStep);
    for (std::size_t i = 1; i < framebuffers.size(); ++i)
      ladder.push_back({framebuffers[i], std::min(sceneFloor, framebuffers[i])});
  }
  return ladder;
}

PixelRatios SceneResolution::Ratios(float screenRatio, bool framebufferAdjustable) const {
  const bool same = ValidRatio(screenRatio) == ratio_ && framebufferAdjustable == adjustable_ && !ladder_.empty();
  const std::vector<PixelRatios> ladder = same ? ladder_ : Ladder(screenRatio, framebufferAdjustable);
  return ladder[static_cast<std::size_t>(std::min<int>(same ? rung_ : 0, static_cast<int>(ladder.size()) - 1))];
}

void SceneResolution::Move(int rung) {
  probing_ = rung < rung_;
  rung_ = rung;
  ++changes_;
  sinceMove_ = 0;
  recent_.clear();
}

void SceneResolution::NoteFrame(double seconds, double budgetSeconds, float screenRatio, bool framebufferAdjustable) {
  const float ratio = ValidRatio(screenRatio);
  if (ladder_.empty() || std::abs(ratio - ratio_) > 0.01f * ratio || framebufferAdjustable != adjustable_) {
    // A screen of another density has a ladder of its own, tried afresh from its top.
    if (!ladder_.empty() && (rung_ != 0 || ceiling_ != 0)) ++changes_;
    ratio_ = ratio;
    adjustable_ = framebufferAdjustable;
    ladder_ = Ladder(ratio, framebufferAdjustable);
    rung_ = ceiling_ = 0;
    probing_ = false;
    sinceMove_ = 0;
    recent_.clear();
  }
  if (!(seconds > 0.0) || !(budgetSeconds > 0.0) || seconds > config_.stallSeconds) return;
  const int lowest = static_cast<int>(ladder_.size()) - 1;
  if (++sinceMove_ <= config_.settleFrames) return;
  recent_.push_back(seconds);
  if (recent_.size() > static_cast<std::size_t>(config_.calmFrames)) recent_.erase(recent_.begin());
  const auto judged = static_cast<std::size_t>(config_.judgedFrames);
  const auto quick = static_cast<std::size_t>(config_.quickFrames);
  // On trial a rung is judged strictly: a quick look as slow as a verdict's mean ends it, so that a rung
  // too fine for the budget costs a few missed frames, not a verdict's worth.
  const double quickFactor = probing_ ? config_.slowFactor : config_.quickFactor;
  const bool slow = (recent_.size() >= judged && MeanOfLast(recent_, judged) > budgetSeconds * config_.slowFactor) ||
                    (recent_.size() >= quick && MeanOfLast(recent_, quick) > budgetSeconds * quickFactor);
  if (slow) {
    // A rung up that proves slow before its trial is over is the ceiling for good.
    if (probing_) ceiling_ = rung_ + 1;
    if (rung_ < lowest)
      Move(rung_ + 1);
    else
      recent_.clear();  // at the bottom already: judge afresh
    return;
  }
  // The trial of a rung up lasts as long as two calms.
  if (probing_ && sinceMove_ >= 2 * static_cast<std::int64_t>(config_.calmFrames) + config_.settleFrames)
    probing_ = false;
  const auto calm = static_cast<std::size_t>(config_.calmFrames);
  if (rung_ > ceiling_ && recent_.size() >= calm && MeanOfLast(recent_, calm) <= budgetSeconds * config_.calmFactor)
    Move(rung_ - 1);
}

}  // namespace platform
