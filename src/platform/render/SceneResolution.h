#pragma once
// How finely a frame is drawn on a high-density screen. The 3D scene gets at most `maxRatio` scene pixels
// per window pixel (a phone at pixel ratio 3 fills nine times the pixels of ratio 1 for a picture the eye
// hardly tells from ratio 2), and fewer while the frames do not keep to their budget; the interface is
// drawn over it at the framebuffer's full resolution (WindowArea::sceneScale). Where the framebuffer
// itself can be made smaller (a browser's canvas, whose pixels the browser may also have to copy every
// frame), the ladder goes on below the scene's floor by lowering the framebuffer's own ratio.
//
// The ladder, from the top: the scene from the top ratio (the screen's own, capped) down by `step` a rung
// to `minRatio`; then, where it can, the framebuffer from the screen's ratio down by `canvasStep` a rung
// to `minCanvasRatio`. Slow frames (their mean over `judgedFrames` above `slowFactor` budgets, or over
// the last `quickFrames` above `quickFactor` budgets) take it a rung down; a long calm (the mean over
// `calmFrames` within `calmFactor` budgets) a rung back up, on trial for twice as long and judged
// strictly (a quick look above `slowFactor` ends it): a rung that proves slow on trial is never tried
// again, so the scale settles and never swings (a screen of another pixel ratio starts its own ladder
// afresh).
// Frames longer than `stallSeconds` (loading, a hidden page) say nothing about drawing and are left out,
// and so are the `settleFrames` after a move (a new framebuffer's first frames).
// Nothing adapts unless frame times are noted: the headless host and fixed-step runs (screenshots,
// --frames) draw at the top rung alone, the same picture every run.
#include <cstdint>
#include <vector>

namespace platform {

struct SceneResolutionConfig {
  float maxRatio = 2.0f;        // scene pixels per window pixel, at most
  float minRatio = 1.0f;        // the scene's lowest rung (the screen's own ratio when that is lower)
  float step = 0.84f;           // (0, 1): each scene rung's ratio against the one above (~30 % fewer pixels)
  float minCanvasRatio = 1.0f;  // the framebuffer's lowest ratio, where it can be lowered
  float canvasStep = 0.75f;     // (0, 1): each framebuffer rung's ratio against the one above
  int judgedFrames = 30;        // frames a verdict of slow is taken over
  int calmFrames = 240;         // frames of calm before a rung up
  int quickFrames = 10;         // frames a verdict of far too slow is taken over
  int settleFrames = 5;         // frames after a move that are not judged
  // At 60 frames a second a frame that misses its display refresh takes two periods: a mean of 1.06
  // budgets over 30 frames is two such in 30, one of 1.01 over 240 frames two in 240.
  double slowFactor = 1.06;    // mean frame time above this many budgets: slow
  double calmFactor = 1.01;    // mean frame time within this many budgets: calm
  double quickFactor = 1.5;    // mean frame time over the quick look above this many budgets: slow
  double stallSeconds = 0.25;  // longer frames are left out
};

// Pixels per window pixel of a rung: the framebuffer's and the 3D scene's (never above the framebuffer's).
struct PixelRatios {
  float framebuffer = 1.0f;
  float scene = 1.0f;
  bool operator==(const PixelRatios&) const = default;
};

class SceneResolution {
 public:
  explicit SceneResolution(SceneResolutionConfig config = {});

  // One drawn frame took `seconds` since the last one began, against a budget of `budgetSeconds` (the
  // frame period aimed at), on a screen of `screenRatio` device pixels per window pixel, whose
  // framebuffer ratio can be lowered or not. May move a rung.
  void NoteFrame(double seconds, double budgetSeconds, float screenRatio, bool framebufferAdjustable = false);

  // The ratios of the rung it is on, for such a screen.
  PixelRatios Ratios(float screenRatio, bool framebufferAdjustable = false) const;
  // The ladder's rungs for such a screen, top first.
  std::vector<PixelRatios> Ladder(float screenRatio, bool framebufferAdjustable = false) const;

  int Rung() const { return rung_; }                 // 0 is the top
  int Ceiling() const { return ceiling_; }           // the highest rung that may still be tried
  std::int64_t Changes() const { return changes_; }  // rungs moved, up or down

 private:
  void Move(int rung);
  SceneResolutionConfig config_;
  int rung_ = 0;
  int ceiling_ = 0;
  bool probing_ = false;        // a rung up is on trial
  std::int64_t sinceMove_ = 0;  // frames noted since the last move
  std::int64_t changes_ = 0;
  std::vector<double> recent_;  // the last frames' times (seconds), newest last, at most calmFrames
  // The ladder the rungs are of (its screen; empty before a frame is noted).
  float ratio_ = 0.0f;
  bool adjustable_ = false;
  std::vector<PixelRatios> ladder_;
};

}  // namespace platform
