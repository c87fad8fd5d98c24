#pragma once
// ActorSkinHelper: switches the skins of one character model. A skin is a set of the model's objects that
// are shown while the parts of every other skin are hidden; an ice king also wears a crown, which only the
// default look (-1) shows.
#include "characters/SkinData.h"
#include "platform/runtime/Component.h"

#include <string>
#include <vector>

namespace platform {
class GameObject;
}

namespace emberfrost {

class ActorSkinHelper : public platform::Component {
 public:
  platform::GameObject* iceKingCrown = nullptr;  // the crown object of an ice king model
  std::vector<SkinData> skinData;                // the skins this model can wear
  bool isKing = false;                           // only then is the crown handled
  // Where the skin list comes from, for error messages (file and JSON path).
  std::string sourceFile = "character model";
  std::string sourcePath;

  // Shows the parts of the entry whose id is `id` and hides every other entry's parts; on a king the
  // crown is shown only for -1. An id that matches no entry hides every part.
  void SetSkin(int id);
  // The player's selected skin (from the profile): an id this model has no look for is warned about
  // and the default look is worn instead.
  void WearSelectedSkin(int id);
  // SetSkin with an entry drawn uniformly (the list shuffled by the engine's random source, first taken).
  // A model without skins is a content error.
  void GiveRandomSkin();
};

}  // namespace emberfrost
