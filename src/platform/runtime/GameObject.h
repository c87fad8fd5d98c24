#pragma once
// GameObject: a named, tagged node of the scene with a transform and components.
// Objects are created and destroyed through the Engine; Destroy takes effect at the end of the
// frame (the object gets no calls from the moment it is destroyed), RemoveComponent at once.
#include "platform/runtime/Component.h"
#include "platform/runtime/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace platform {

class Engine;

class GameObject {
 public:
  GameObject(Engine& engine, std::string name, uint64_t id);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  // Identity
  uint64_t Id() const { return id_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int Layer() const { return layer_; }  // 0..31
  void SetLayer(int layer) { layer_ = layer; }
  Engine& GetEngine() const { return engine_; }
  Transform& GetTransform() { return transform_; }
  const Transform& GetTransform() const { return transform_; }

  // Activation
  bool ActiveSelf() const { return activeSelf_; }
  bool ActiveInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);
  bool IsDestroyed() const { return destroyed_; }
  bool IsKept() const { return kept_; }
  std::weak_ptr<const void> LifeToken() const { return life_; }

  // Components
  template <typename T, typename... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  template <typename T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (c && !c->destroyed_)
        if (auto* t = CastTo<T>(c.get())) return t;
    return nullptr;
  }
  // A component as T: for a final T its exact type is the whole question, which is cheaper to ask.
  template <typename T>
  static T* CastTo(Component* c) {
    if constexpr (std::is_final_v<T>)
      return typeid(*c) == typeid(T) ? static_cast<T*>(c) : nullptr;
    else
      return dynamic_cast<T*>(c);
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (c && !c->destroyed_)
        if (auto* t = CastTo<T>(c.get())) out.push_back(t);
    return out;
  }
  // Depth-first, this object first. Inactive children only when includeInactive.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_.Children())
      if (T* t = child->Object().GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
      if (T* found = t->Object().GetComponent<T>()) return found;
    return nullptr;
  }
  // Removes with immediate effect: OnDisable/OnDestroy run now, lookups no longer find it.
  void RemoveComponent(Component& component);
  template <typename T>
  bool RemoveComponent() {
    if (T* t = GetComponent<T>()) {
      RemoveComponent(*t);
      return true;
    }
    return false;
  }
  const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

  // Child lookup by name (direct children), and by path "a/b/c".
  GameObject* FindChild(std::string_view path) const;

  // Delivered by the physics layer to every enabled component of this object.
  void SendTriggerEnter(Collider& other);
  void SendTriggerStay(Collider& other);
  void SendTriggerExit(Collider& other);

 private:
  friend class Engine;
  friend class Component;
  friend class Transform;

  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (c && !c->destroyed_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* child : transform_.Children()) child->Object().CollectInChildren(out, includeInactive);
  }

  template <bool Component::*Wants, typename F>
  void ForEachEnabled(F&& f);
  void Attach(std::unique_ptr<Component> component);
  void RefreshActiveInHierarchy(bool parentActive);
  void ActivateComponents();
  void DeactivateComponents();

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  uint64_t id_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroyed_ = false;
  bool kept_ = false;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
};

}  // namespace platform
