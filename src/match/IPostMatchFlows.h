#pragma once
// The chains of screens after an outcome. The match controller calls one of them once per level, after
// the interstitial advertisement answered (whatever it answered); each chain ends with a load of "Game".
namespace emberfrost {

class GameController;

class IPostMatchFlows {
 public:
  virtual ~IPostMatchFlows() = default;
  // After a win: win screen, bonus gold, trail offer, level advanced, skin progress, next level.
  virtual void ShowSuccessFlow(GameController& match) = 0;
  // After a loss: fail screen with restart or a skip paid by a rewarded advertisement.
  virtual void ShowFailFlow(GameController& match) = 0;
};

}  // namespace emberfrost
