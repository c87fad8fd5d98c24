#pragma once
// What the match controller needs of the cosmetic catalogue (CosmeticShopHelper, on its object).
#include "platform/runtime/Event.h"

namespace emberfrost {

class ICosmeticCatalogue {
 public:
  virtual ~ICosmeticCatalogue() = default;
  // Raised after every successful skin purchase. The event lives here; implementations do not declare
  // their own.
  platform::Event<> onMakePurchase;
};

}  // namespace emberfrost
