#pragma once
// Event<Args...>: an ordered list of callbacks owned by its sender.
//
// Raise calls every subscriber in subscription order; raising an empty list does nothing.
// Re-entry rules, relied on by the game:
//  - a callback subscribed while the list is being raised is heard from the next raise on;
//  - a callback unsubscribed while the list is being raised is not called afterwards, even in
//    the raise under way (if it had not been reached yet);
//  - a raise from inside a callback (nested raise) calls the subscribers present when it began.
// A subscription may carry a guard (the life token of the subscribing component): once the guard
// has expired the callback is skipped and dropped, so a destroyed subscriber is never called.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

using SubscriptionId = uint64_t;
using LifeGuard = std::weak_ptr<const void>;

template <typename... Args>
class Event {
 public:
  using Callback = std::function<void(Args...)>;

  SubscriptionId Subscribe(Callback callback) { return Add(std::move(callback), LifeGuard{}, false); }
  SubscriptionId Subscribe(Callback callback, LifeGuard guard) {
    return Add(std::move(callback), std::move(guard), true);
  }

  void Unsubscribe(SubscriptionId id) {
    for (auto& e : entries_) {
      if (e.id == id && e.callback) {
        e.callback = nullptr;
        dirty_ = true;
      }
    }
    Compact();
  }

  void Clear() {
    for (auto& e : entries_) e.callback = nullptr;
    dirty_ = true;
    Compact();
  }

  void Raise(Args... args) {
    const size_t count = entries_.size();
    ++raising_;
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (!e.callback) continue;
      if (e.guarded && e.guard.expired()) {
        e.callback = nullptr;
        dirty_ = true;
        continue;
      }
      // Copy: the callback may unsubscribe itself (which clears the stored one).
      Callback call = e.callback;
      call(args...);
    }
    --raising_;
    Compact();
  }

  void operator()(Args... args) { Raise(std::forward<Args>(args)...); }

  size_t Count() const {
    size_t n = 0;
    for (const auto& e : entries_)
      if (e.callback && !(e.guarded && e.guard.expired())) ++n;
    return n;
  }
  bool Empty() const { return Count() == 0; }

 private:
  struct Entry {
    SubscriptionId id;
    Callback callback;
    LifeGuard guard;
    bool guarded;
  };

  SubscriptionId Add(Callback callback, LifeGuard guard, bool guarded) {
    const SubscriptionId id = ++nextId_;
    entries_.push_back({id, std::move(callback), std::move(guard), guarded});
    return id;
  }

  void Compact() {
    if (raising_ > 0 || !dirty_) return;
    std::erase_if(entries_, [](const Entry& e) { return !e.callback; });
    dirty_ = false;
  }

  std::vector<Entry> entries_;
  SubscriptionId nextId_ = 0;
  int raising_ = 0;
  bool dirty_ = false;
};

}  // namespace platform
