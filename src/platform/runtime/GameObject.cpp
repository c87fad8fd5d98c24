#include "platform/runtime/GameObject.h"

#include "platform/runtime/Engine.h"

#include <cassert>

namespace platform {

GameObject::GameObject(Engine& engine, std::string name, uint64_t id)
    : engine_(engine), name_(std::move(name)), id_(id), transform_(*this) {}

GameObject::~GameObject() = default;

Transform& Component::GetTransform() const { return object_->GetTransform(); }

void GameObject::Attach(std::unique_ptr<Component> component) {
  assert(!destroyed_ && "AddComponent on a destroyed object");
  Component& c = *component;
  // Both back pointers must be set before the Engine gets the component, since a hook that calls
  // GetTransform goes through object_.
  c.object_ = this;
  c.engine_ = &engine_;
  components_.push_back(std::move(component));
  engine_.RegisterComponent(c);
  // On an inactive object this call is left to ActivateComponents, once the object becomes active.
  if (activeInHierarchy_) engine_.CallAwakeAndEnable(c);
}

void GameObject::RemoveComponent(Component& component) {
  for (auto& owned : components_) {
    if (owned.get() != &component) continue;
    engine_.ReleaseComponent(component);
    // The memory stays until the end of the frame: the component may be running right now.
    engine_.releasedComponents_.push_back(std::move(owned));
    // The move above left a null slot in components_, so the indexes of a loop already under way
    // still fit; that is why the loops test for null.
    engine_.objectsDirty_ = true;
    return;
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  RefreshActiveInHierarchy(transform_.Parent() ? transform_.Parent()->Object().ActiveInHierarchy() : true);
}

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
  const bool now = parentActive && activeSelf_ && !destroyed_;
  if (now == activeInHierarchy_) {
    return;
  }
  // Stored before the callbacks, so they read the new state and ActivateComponents can notice when
  // one of them switches the object off again.
  activeInHierarchy_ = now;
  if (now) {
    ActivateComponents();
  } else {
    DeactivateComponents();
  }
  // Children copy: a callback could re-parent.
  std::vector<Transform*> children = transform_.Children();
  for (Transform* child : children) child->Object().RefreshActiveInHierarchy(now);
}

void GameObject::ActivateComponents() {
  // Components added by a hook during the loop lie beyond count; Attach has already woken them if
  // the object was active.
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c && !c->destroyed_ && activeInHierarchy_) engine_.CallAwakeAndEnable(*c);
  }
}

void GameObject::DeactivateComponents() {
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (!c || c->destroyed_) continue;
    engine_.CallDisable(*c);
    engine_.StopRoutinesOf(c);
  }
}

GameObject* GameObject::FindChild(std::string_view path) const {
  const size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  for (Transform* child : transform_.Children()) {
    GameObject& o = child->Object();
    if (o.destroyed_ || o.name_ != head) continue;
    if (slash == std::string_view::npos) return &o;
    // A failed search below one match goes on to the next sibling of the same name: for "a/b" with
    // two children "a", the second is tried when the first has no "b".
    if (GameObject* found = o.FindChild(path.substr(slash + 1))) return found;
  }
  return nullptr;
}

// A component whose hook is the default (it clears the flag on its first call) is not called again.
template <bool Component::*Wants, typename F>
void GameObject::ForEachEnabled(F&& f) {
  const size_t count = components_.size();
  for (size_t i = 0; i < count && i < components_.size(); ++i) {
    Component* c = components_[i].get();
    if (c && c->*Wants && !c->destroyed_ && c->enabled_) f(*c);
  }
}

void GameObject::SendTriggerEnter(Collider& other) {
  if (!activeInHierarchy_) return;
  ForEachEnabled<&Component::wantsTriggerEnter_>([&](Component& c) { c.OnTriggerEnter(other); });
}
void GameObject::SendTriggerStay(Collider& other) {
  if (!activeInHierarchy_) return;
  ForEachEnabled<&Component::wantsTriggerStay_>([&](Component& c) { c.OnTriggerStay(other); });
}
void GameObject::SendTriggerExit(Collider& other) {
  if (!activeInHierarchy_) return;
  ForEachEnabled<&Component::wantsTriggerExit_>([&](Component& c) { c.OnTriggerExit(other); });
}

}  // namespace platform
