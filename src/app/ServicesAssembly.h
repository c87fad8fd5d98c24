#pragma once
// The long-lived service components of the start-up scene's kept object: analytics facade (and the
// match controller's view of it), the user-acquisition start-up, the attribution start-up and the ad
// manager, with their content (scenes/startup.json, optional).
namespace platform {
class GameObject;
}

namespace emberfrost::app {

void AddServiceComponents(platform::GameObject& keptObject);

}  // namespace emberfrost::app
