#pragma once
// Sounds that content hangs on scene objects, played by life-cycle events alone.
//
// PlaySoundOnStart: on its first frame plays sfx1, sfx2 and sfx3 once each, in that order, passed on as
// they are (an empty name plays nothing). With playSound3D each sound is positioned at this object and
// follows it while it plays; otherwise the sounds have no position.
//
// PlaySoundOnTriggerEnter: when a collider enters this object's trigger volume and the entering object's
// layer is in _layerMask, plays soundToPlay once without position. Staying and leaving do nothing; an
// empty layer set never plays.
#include "platform/physics/LayerMask.h"
#include "platform/runtime/Component.h"

#include <string>

namespace emberfrost {

class PlaySoundOnStart : public platform::Component {
 public:
  std::string sfx1;
  std::string sfx2;
  std::string sfx3;
  bool playSound3D = false;

 protected:
  void Start() override;
};

class PlaySoundOnTriggerEnter : public platform::Component {
 public:
  std::string soundToPlay;
  platform::LayerMask _layerMask = platform::LayerMask::Nothing();

 protected:
  void OnTriggerEnter(platform::Collider& other) override;
};

}  // namespace emberfrost
