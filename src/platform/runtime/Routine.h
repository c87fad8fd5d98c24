#pragma once
// Step-wise routines as C++20 coroutines.
//
//   platform::Routine Blink(...) {
//     co_await platform::WaitSeconds{0.5f};       // game time
//     co_await platform::WaitRealSeconds{5.0f};   // real time (ignores the time scale)
//     co_await platform::NextFrame{};             // the next frame's routine step
//     co_await platform::NextPhysicsStep{};       // after the next physics step's callbacks
//     co_await OtherRoutine();                    // runs it to its end, then goes on
//   }
//   RoutineHandle h = component.StartRoutine(Blink(...));
//
// Starting a routine runs it at once up to its first wait. A wait of t seconds begun at time T
// resumes in the routine step of the first later frame whose clock reads at least T + t (a wait of
// 0 resumes next frame). Routines belong to the component that started them: they stop when it
// is destroyed or its object is deactivated, or by StopRoutine. Resuming never allocates: the
// coroutine frame is allocated once, when the routine is created.
// Mind the usual coroutine rule: a routine written as a lambda refers to its captures through the
// lambda object, so that object must outlive the routine. Prefer member functions, or lambdas
// without captures that take what they need as parameters (parameters are copied into the frame).
#include "platform/runtime/Coroutine.h"
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class Engine;
class Component;
struct RoutineSlot;

class Routine {
 public:
  struct promise_type {
    RoutineSlot* slot = nullptr;
    co::coroutine_handle<promise_type> parent;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      co::Transfer await_suspend(co::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = co::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() { return std::exchange(handle_, {}); }

  // co_await of a routine inside another: the child runs now, the parent resumes when it ends.
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child; }
    co::Transfer await_suspend(Handle parent) noexcept;
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && noexcept { return ChildAwaiter{Release()}; }

 private:
  Handle handle_;
};

struct RoutineHandle {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  bool Valid() const { return index != UINT32_MAX; }
  bool operator==(const RoutineHandle&) const = default;
};

enum class WaitKind : uint8_t { None, GameTime, RealTime, Frame, PhysicsStep, Child };

struct RoutineSlot {
  Engine* engine = nullptr;
  Component* owner = nullptr;
  Routine::Handle root;
  Routine::Handle leaf;
  WaitKind wait = WaitKind::None;
  double wakeTime = 0.0;
  uint64_t suspendFrame = 0;
  uint64_t suspendStep = 0;
  uint32_t generation = 0;
  bool inUse = false;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
  bool releasePending = false;  // freed, still listed among the active slots
  std::exception_ptr error;
};

// Awaitables. Each records its wake-up condition on the routine's slot.
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};
struct NextPhysicsStep {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace platform
