#pragma once
// Content hooks: the sounds, particles and animation events that content hangs on the game's objects by
// role ("candle", "fireChar", ...). The feedback layer installs the engine's set at start-up; the objects
// that are built ask for their role's hooks through ApplyContentHooks.
#include "platform/runtime/Engine.h"
#include "platform/runtime/GameObject.h"

#include <string_view>

namespace emberfrost {

class IContentHooks {
 public:
  virtual ~IContentHooks() = default;
  // Adds the hooks of `role` to `object`; nothing for a role without hooks.
  virtual void Apply(platform::GameObject& object, std::string_view role) const = 0;
};

// The engine's hooks for that role, when the engine has them (a bare engine in a test has none, and the
// object stays as it is).
inline void ApplyContentHooks(platform::GameObject& object, std::string_view role) {
  if (const IContentHooks* hooks = object.GetEngine().GetService<IContentHooks>()) hooks->Apply(object, role);
}

}  // namespace emberfrost
