#pragma once
// ActorTrailHelper: the player's trail. It sits on the trail holder object that the player's character
// instantiates when it is dressed, shows the selected trail from the start of the level and, when the
// player picks up a trail object, the trail on offer instead.
#include "platform/runtime/Component.h"
#include "platform/runtime/Engine.h"

#include <vector>

namespace platform {
class GameObject;
}

namespace emberfrost {

class ICosmeticCatalogue;
struct TrailLook;

class ActorTrailHelper : public platform::Component {
 public:
  std::vector<platform::ObjectTemplate> trails;      // trail effect templates; entry i is trail ID i
  ICosmeticCatalogue* cosmeticShopHelper = nullptr;  // set by Initialize
  platform::GameObject* activeTrail = nullptr;       // the trail effect instantiated last, or none
  int lastCollectedTrail = -1;                       // the trail picked up last in this level

  // Keeps the cosmetics component and shows its selected trail (none for -1). A selected trail without a
  // trail effect (an edited store, a catalogue that changed) shows no trail and logs a warning.
  void Initialize(ICosmeticCatalogue& helper);
  // The player touched a trail pickup: the trail on offer is shown instead of the current one, unless it
  // is the one picked up last. With every trail owned there is none on offer and the trail stays.
  void CollectTrail();

 private:
  void Show(int id);
};

// The trail holder's template: an object carrying an ActorTrailHelper with one trail effect per look.
platform::ObjectTemplate MakeTrailHolderTemplate(const std::vector<TrailLook>& looks);

}  // namespace emberfrost
