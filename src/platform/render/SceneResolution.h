#pragma once
// How finely the 3D scene is drawn on a high-density screen: at most `maxRatio` scene pixels per window
// pixel (a phone at pixel ratio 3 fills nine times the pixels of ratio 1 for a picture the eye hardly
// tells from ratio 2), and lower still while the frames do not keep to their budget. The interface is
// drawn at the full resolution whatever this says (WindowArea::sceneScale).
//
// The ladder: from the top ratio (the screen's own, capped) down by `step` a rung to `minRatio`. Slow
// frames (their mean over `judgedFrames` above `slowFactor` budgets) take it a rung down; a long calm
// (the mean over `calmFrames` within `calmFactor` budgets) a rung back up, on trial for twice as long:
// a rung that proves slow on trial is never tried again, so the scale settles and never swings (a
// screen of another pixel ratio starts its own ladder afresh).
// Frames longer than `stallSeconds` (loading, a hidden page) say nothing about drawing and are left out.
// Nothing adapts unless frame times are noted: the headless host and fixed-step runs (screenshots,
// --frames) draw at the cap alone, the same picture every run.
#include <cstdint>
#include <vector>

namespace platform {

struct SceneResolutionConfig {
  float maxRatio = 2.0f;  // scene pixels per window pixel, at most
  float minRatio = 1.0f;  // the ladder's lowest rung (the screen's own ratio when that is lower)
  float step = 0.84f;     // (0, 1): each rung's ratio against the one above (about 30 % fewer pixels)
  int judgedFrames = 30;  // frames a verdict of slow is taken over
  int calmFrames = 240;   // frames of calm before a rung up
  // At 60 frames a second a frame that misses its display refresh takes two periods: a mean of 1.06
  // budgets over 30 frames is two such in 30, one of 1.01 over 240 frames two in 240.
  double slowFactor = 1.06;    // mean frame time above this many budgets: slow
  double calmFactor = 1.01;    // mean frame time within this many budgets: calm
  double stallSeconds = 0.25;  // longer frames are left out
};

class SceneResolution {
 public:
  explicit SceneResolution(SceneResolutionConfig config = {});

  // One drawn frame took `seconds` since the last one began, against a budget of `budgetSeconds` (the
  // frame period aimed at), in a window of `pixelRatio` framebuffer pixels per window pixel. May move a rung.
  void NoteFrame(double seconds, double budgetSeconds, float pixelRatio);

  // Scene pixels per window pixel now, for a window with `pixelRatio` framebuffer pixels per window pixel.
  float SceneRatio(float pixelRatio) const;
  // The fraction of the framebuffer's resolution the scene is drawn at now: (0, 1].
  float Scale(float pixelRatio) const;

  int Rung() const { return rung_; }                 // 0 is the top
  int Ceiling() const { return ceiling_; }           // the highest rung that may still be tried
  int LowestRung(float pixelRatio) const;            // the ladder's last rung at this ratio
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
  float ratio_ = 0.0f;          // the screen's pixel ratio the rungs are of (0: none noted yet)
};

}  // namespace platform
