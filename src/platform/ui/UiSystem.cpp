#include "platform/ui/UiSystem.h"

#include "platform/runtime/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DynamicJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Widget.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace platform {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

// Of gave the engine a plain pointer through AddSystem, so it has to be withdrawn before this
// object goes.
UiSystem::~UiSystem() { engine_.RemoveSystem(this); }

UiSystem& UiSystem::Of(Engine& engine) {
  // The first call creates the service and hands its ownership to the engine; later calls return
  // the same one.
  if (UiSystem* existing = engine.GetService<UiSystem>()) return *existing;
  UiSystem& system = engine.AddService(std::make_unique<UiSystem>(engine));
  engine.AddSystem(&system);
  return system;
}

void UiSystem::Register(Canvas& canvas) {
  if (std::find(canvases_.begin(), canvases_.end(), &canvas) == canvases_.end()) canvases_.push_back(&canvas);
}

void UiSystem::Unregister(Canvas& canvas) { std::erase(canvases_, &canvas); }

std::vector<Canvas*> UiSystem::Canvases() const {
  std::vector<Canvas*> out = canvases_;
  std::stable_sort(out.begin(), out.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

// ---------------------------------------------------------------------------------------------
// Frame

void UiSystem::OnFrameBegin(float /*deltaTime*/) {
  const Input& input = engine_.GetInput();
  Touch();
  // Without a picture nothing needs the places but hit tests and other reads, which lay out on demand
  // (Canvas::LayoutIfStale): in this frame's routing that is before any of the frame's code has run.
  if (engine_.IsDrawing())
    for (Canvas* canvas : Canvases())
      if (canvas->IsActiveAndEnabled()) canvas->Layout();
  ValidateCaptures();
  // Copy: handlers run from here may do anything, the frame's input list stays as it was.
  const std::vector<PointerEvent> events = input.PointerEvents();
  for (const PointerEvent& event : events) Route(event);
  // A field that had the keyboard as the frame began takes its keys (Enter ends its edit), not the focus.
  const bool typing = FocusedField() != nullptr;
  if (typing) typingFrame_ = engine_.GetTime().frameCount;
  FeedKeyboard(input);
  if (!typing) FeedNavigation(input);
  FeedJoysticks(input);
  Touch();  // calls from outside the frame collect afresh
}

void UiSystem::OnPausedFrame(float /*realDeltaTime*/) {
  const Input& input = engine_.GetInput();
  // Limits Snapshot to canvases that take input while paused. The Touch calls on both sides
  // matter: a snapshot collected under one value of the flag is wrong for the other.
  pausedOnly_ = true;
  Touch();
  for (Canvas* canvas : Canvases())
    if (canvas->takesInputWhilePaused && canvas->IsActiveAndEnabled()) canvas->Layout();
  const std::vector<PointerEvent> events = input.PointerEvents();
  for (const PointerEvent& event : events) Route(event);
  // Text input and joysticks are not fed while paused; only pointers and navigation are.
  FeedNavigation(input);
  pausedOnly_ = false;
  Touch();
}

// Rebuilds the widget lists only when they are stale. The result refers to a member that a later
// call may rewrite, so code that runs handlers copies what it needs out of it first.
const std::vector<UiSystem::CanvasWidgets>& UiSystem::Snapshot() {
  if (!snapshotDirty_) return snapshot_;
  snapshotDirty_ = false;
  size_t used = 0;
  for (Canvas* canvas : Canvases()) {
    if (!canvas->IsActiveAndEnabled() || (pausedOnly_ && !canvas->takesInputWhilePaused)) continue;
    // Entries of the last snapshot are reused, which keeps the memory of their widget lists.
    if (used == snapshot_.size()) snapshot_.emplace_back();
    CanvasWidgets& entry = snapshot_[used++];
    entry.canvas = canvas;
    entry.widgets.clear();
    canvas->CollectWidgets(entry.widgets);
  }
  // Cuts entries left from a frame with more canvases: after three, two active ones leave used at
  // 2 and the third goes.
  snapshot_.resize(used);
  return snapshot_;
}

// ---------------------------------------------------------------------------------------------
// Hit testing

namespace {

// The first active, enabled pointer handler from this widget's object up to the canvas.
Widget* Bubble(Widget& hit, const Canvas& canvas) {
  for (Transform* t = &hit.GetTransform(); t; t = t->Parent()) {
    for (const auto& component : t->Object().Components()) {
      auto* widget = dynamic_cast<Widget*>(component.get());
      if (widget && !widget->IsDestroyed() && widget->HandlesPointer() && widget->IsActiveAndEnabled()) return widget;
    }
    // The canvas object's own components have been tried by now; nothing above it takes part.
    if (&t->Object() == &canvas.Object()) break;
  }
  return nullptr;
}

}  // namespace

UiSystem::Hit UiSystem::Resolve(glm::vec2 windowPoint) {
  const std::vector<CanvasWidgets>& snapshot = Snapshot();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    Canvas* canvas = it->canvas;
    const std::vector<Widget*>& widgets = it->widgets;
    // Each canvas has its own scaling, so the window point is converted anew for each.
    const glm::vec2 point = canvas->WindowToCanvas(windowPoint);
    for (size_t i = widgets.size(); i-- > 0;) {
      Widget* widget = widgets[i];
      if (!widget->IsRaycastTarget() || !widget->HitTest(point)) continue;
      Widget* handler = Bubble(*widget, *canvas);
      // The joystick's touch area lies under the HUD's buttons in spirit, wherever it sits.
      if (dynamic_cast<DynamicJoystick*>(handler)) {
        // Looks further down the same canvas for a selectable under the point and lets it win over
        // the joystick. Its raycast flag is not asked here.
        for (size_t j = i; j-- > 0;) {
          auto* selectable = dynamic_cast<Selectable*>(widgets[j]);
          if (selectable && selectable->IsActiveAndEnabled() && selectable->HitTest(point)) {
            handler = selectable;
            break;
          }
        }
      }
      // The first raycast target hit ends the search, even when no handler was found for it. That
      // is how a plain plate blocks the widgets behind it.
      return {widget, handler, canvas};
    }
  }
  return {};
}

DynamicJoystick* UiSystem::StickAt(glm::vec2 windowPoint) {
  const std::vector<CanvasWidgets>& snapshot = Snapshot();
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    Canvas* canvas = it->canvas;
    const glm::vec2 point = canvas->WindowToCanvas(windowPoint);
    for (size_t i = it->widgets.size(); i-- > 0;) {
      Widget* widget = it->widgets[i];
      if (!widget->IsRaycastTarget() || !widget->HitTest(point)) continue;
      Widget* handler = Bubble(*widget, *canvas);
      if (auto* stick = dynamic_cast<DynamicJoystick*>(handler)) return stick;
      if (dynamic_cast<Selectable*>(handler)) continue;  // a HUD button beside the stick's area
      return nullptr;                                    // a panel or a picture over it
    }
  }
  return nullptr;
}

Widget* UiSystem::HandlerAt(glm::vec2 windowPoint) { return Resolve(windowPoint).handler; }

Widget* UiSystem::TopmostAt(glm::vec2 windowPoint) { return Resolve(windowPoint).topmost; }

// ---------------------------------------------------------------------------------------------
// Routing

bool UiSystem::Alive(const Capture& capture) const {
  // The token has to be tested first: once it has expired, the widget pointer must not be
  // followed.
  return !capture.life.expired() && capture.widget->IsActiveAndEnabled() && capture.widget->GetCanvas() != nullptr;
}

// Callers pass a copy and erase the entry from captures_ beforehand, because OnPointerCancel may
// run code that changes that list.
void UiSystem::Cancel(Capture& capture) {
  if (!capture.life.expired()) capture.widget->OnPointerCancel();
  Touch();
}

void UiSystem::ValidateCaptures() {
  for (size_t i = 0; i < captures_.size();) {
    if (Alive(captures_[i])) {
      ++i;
      continue;
    }
    Capture dead = captures_[i];
    // After the erase the next capture sits at index i, so i does not advance.
    captures_.erase(captures_.begin() + static_cast<std::ptrdiff_t>(i));
    Cancel(dead);
  }
}

void UiSystem::CloseDropdowns(Widget* except) {
  // The open lists are gathered before the first Hide, since hiding one may change the tree being
  // walked.
  std::vector<Dropdown*> open;
  for (const CanvasWidgets& entry : Snapshot())
    for (Widget* widget : entry.widgets)
      if (auto* dropdown = dynamic_cast<Dropdown*>(widget); dropdown && dropdown != except && dropdown->IsExpanded())
        open.push_back(dropdown);
  for (Dropdown* dropdown : open) dropdown->Hide();
  Touch();
}

void UiSystem::Route(const PointerEvent& event) {
  auto find = [&](int id) {
    return std::find_if(captures_.begin(), captures_.end(), [id](const Capture& c) { return c.pointerId == id; });
  };

  if (event.kind == PointerEvent::Kind::Press) {
    // A press without the release of the last one (a lost event): let go of the old one first.
    if (auto it = find(event.pointerId); it != captures_.end()) {
      Capture old = *it;
      captures_.erase(it);
      Cancel(old);
    }
    Widget* handler = nullptr;
    Dropdown* open = nullptr;
    for (const CanvasWidgets& entry : Snapshot())
      for (Widget* widget : entry.widgets)
        if (auto* dropdown = dynamic_cast<Dropdown*>(widget); dropdown && dropdown->IsExpanded()) open = dropdown;
    if (event.stickOnly) {
      handler = StickAt(event.position);  // a drag from beside the picture steers or does nothing
    } else if (open) {
      Canvas* canvas = open->GetCanvas();
      if (canvas && open->AcceptsPointer() && open->HitTest(canvas->WindowToCanvas(event.position))) {
        handler = open;
      } else {
        CloseDropdowns(nullptr);  // a tap beside an open list only closes it
        return;
      }
    } else {
      handler = Resolve(event.position).handler;
    }
    if (focused_ && handler != focused_) SetFocus(nullptr);
    if (!handler || !handler->AcceptsPointer()) return;
    Canvas* canvas = handler->GetCanvas();
    const glm::vec2 point = canvas->WindowToCanvas(event.position);
    captures_.push_back({event.pointerId, handler, handler->LifeToken(), point});
    handler->OnPointerDown({event.pointerId, point, point});
    Touch();
    return;
  }

  auto it = find(event.pointerId);
  if (it == captures_.end()) return;  // a move with nothing held (hover), or a release after a cancel
  Capture capture = *it;
  if (!Alive(capture)) {
    captures_.erase(it);
    Cancel(capture);
    return;
  }
  const glm::vec2 point = capture.widget->GetCanvas()->WindowToCanvas(event.position);
  const UiPointer pointer{event.pointerId, point, capture.pressPosition};
  Touch();
  if (event.kind == PointerEvent::Kind::Move) {
    capture.widget->OnPointerDrag(pointer);
    return;
  }
  captures_.erase(it);
  capture.widget->OnPointerDrag(pointer);
  if (capture.life.expired()) return;
  capture.widget->OnPointerUp(pointer, capture.widget->HitTest(point));
}

// ---------------------------------------------------------------------------------------------
// Keyboard

InputField* UiSystem::FocusedField() const { return focusedLife_.expired() ? nullptr : focused_; }

void UiSystem::SetFocus(InputField* field) {
  InputField* previous = FocusedField();
  if (field == previous) return;
  // The new focus is in place before onEndEdit is raised, so a handler that asks for the focused
  // field sees the new one. Setting the same field again raises nothing.
  focused_ = field;
  focusedLife_ = field ? field->LifeToken() : std::weak_ptr<const void>();
  if (field) field->focused_ = true;
  if (previous) {
    previous->focused_ = false;
    previous->onEndEdit.Raise(previous->GetText());
  }
  Touch();
}

void UiSystem::FeedKeyboard(const Input& input) {
  InputField* field = FocusedField();
  if (!field) {
    // Reached with no focus or with a destroyed field; the stale pointer is dropped and no end of
    // edit is raised.
    focused_ = nullptr;
    return;
  }
  if (!field->AcceptsPointer()) {
    SetFocus(nullptr);
    return;
  }
  // Typed text goes in before Enter or Escape is looked at, so letters of the same frame reach the
  // field before its edit ends. Both keys end it alike, with the text as it stands.
  if (!input.TextInput().empty()) field->Type(input.TextInput());
  if (input.WasKeyPressed(Key::Backspace)) field->Backspace();
  if (input.WasKeyPressed(Key::Enter) || input.WasKeyPressed(Key::Escape)) SetFocus(nullptr);
  Touch();  // change handlers of the field may have changed the tree
}

void UiSystem::FeedJoysticks(const Input& input) {
  // Letters typed into a field are not steering.
  const glm::vec2 axes = FocusedField() ? glm::vec2(0.0f) : input.Axes();
  // The registered joysticks that are shown (under an active canvas); a first-tap subscriber may change
  // the tree, so the list is taken before any is fed.
  std::erase_if(joysticks_, [](const JoystickEntry& e) { return e.life.expired() || e.joystick->IsDestroyed(); });
  std::vector<DynamicJoystick*> joysticks;
  for (const JoystickEntry& e : joysticks_)
    if (e.joystick->IsActiveAndEnabled())
      if (Canvas* canvas = e.joystick->GetCanvas(); canvas && canvas->IsActiveAndEnabled())
        joysticks.push_back(e.joystick);
  for (DynamicJoystick* joystick : joysticks)
    if (!joystick->IsDestroyed()) joystick->FeedDevices(axes);
}

// The same address with an expired token belongs to a joystick that is gone, so a new one created
// there is still added. FeedJoysticks sweeps out the old entry.
void UiSystem::Register(DynamicJoystick& joystick) {
  for (const JoystickEntry& e : joysticks_)
    if (e.joystick == &joystick && !e.life.expired()) return;
  joysticks_.push_back({&joystick, joystick.LifeToken()});
}

// ---------------------------------------------------------------------------------------------
// Focus navigation

namespace {
constexpr int kNavPointerId = -1000;  // the tap of a focus press; no finger or mouse uses it
}

glm::vec2 UiSystem::WindowCentre(Selectable& selectable) {
  Canvas* canvas = selectable.GetCanvas();
  if (!canvas) return glm::vec2(0.0f);
  return canvas->CanvasToWindow(selectable.Rect().CanvasRect().Centre());
}

bool UiSystem::IsReachable(Selectable& selectable) {
  Touch();  // asked from outside the frame: the tree may have changed since
  return Reachable(selectable);
}

// Asks what a tap on the centre would reach. A widget whose centre is covered is not reachable,
// even if its edges show.
bool UiSystem::Reachable(Selectable& selectable) {
  if (!selectable.AcceptsPointer() || !selectable.IsRaycastTarget() || !selectable.GetCanvas()) return false;
  return Resolve(WindowCentre(selectable)).handler == &selectable;
}

std::vector<Selectable*> UiSystem::Focusable() {
  Touch();
  return CollectFocusable();
}

// Leaves out Touch, unlike Focusable, so that one snapshot can serve the hit tests of all
// candidates.
std::vector<Selectable*> UiSystem::CollectFocusable() {
  std::vector<Selectable*> out;
  std::vector<Widget*> widgets;
  for (const CanvasWidgets& entry : Snapshot())
    for (Widget* widget : entry.widgets) widgets.push_back(widget);
  for (Widget* widget : widgets)
    if (auto* selectable = dynamic_cast<Selectable*>(widget); selectable && Reachable(*selectable))
      out.push_back(selectable);
  // Reading order: rows from the top (centres within a few pixels share a row), each from the left.
  std::vector<std::pair<glm::vec2, Selectable*>> placed;
  for (Selectable* s : out) placed.emplace_back(WindowCentre(*s), s);
  std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
    if (std::abs(a.first.y - b.first.y) > 8.0f) return a.first.y < b.first.y;
    return a.first.x < b.first.x;
  });
  out.clear();
  for (const auto& p : placed) out.push_back(p.second);
  return out;
}

Selectable* UiSystem::NavFocus() {
  Touch();
  return CurrentNavFocus();
}

Selectable* UiSystem::CurrentNavFocus() {
  if (!navFocus_ || navLife_.expired()) return nullptr;
  // A covered focus reads as none but stays remembered, so it counts again once the cover is gone,
  // unless navigation has chosen another by then.
  return Reachable(*navFocus_) ? navFocus_ : nullptr;
}

void UiSystem::SetNavFocus(Selectable* selectable) {
  navFocus_ = selectable;
  navLife_ = selectable ? selectable->LifeToken() : std::weak_ptr<const void>();
}

void UiSystem::Navigate(NavMove move) {
  const std::vector<Selectable*> focusable = CollectFocusable();
  if (focusable.empty()) {
    SetNavFocus(nullptr);
    return;
  }
  Selectable* current = CurrentNavFocus();
  if (!current) {
    // With no current focus, a move in any direction only selects the first widget in reading
    // order.
    SetNavFocus(focusable.front());
    return;
  }
  if (move == NavMove::Next) {
    auto it = std::find(focusable.begin(), focusable.end(), current);
    // Next wraps from the last widget to the first.
    SetNavFocus(it == focusable.end() || it + 1 == focusable.end() ? focusable.front() : *(it + 1));
    return;
  }
  // The nearest widget that way: distance along the move, plus twice the distance across it.
  const glm::vec2 from = WindowCentre(*current);
  // Directions are in window pixels, where y grows downwards, so Up is negative.
  glm::vec2 way(0.0f);
  switch (move) {
    case NavMove::Up: way = {0.0f, -1.0f}; break;
    case NavMove::Down: way = {0.0f, 1.0f}; break;
    case NavMove::Left: way = {-1.0f, 0.0f}; break;
    case NavMove::Right: way = {1.0f, 0.0f}; break;
    case NavMove::Next: break;
  }
  Selectable* best = nullptr;
  float bestScore = 0.0f;
  for (Selectable* candidate : focusable) {
    if (candidate == current) continue;
    const glm::vec2 d = WindowCentre(*candidate) - from;
    const float along = d.x * way.x + d.y * way.y;
    // Only widgets more than one pixel ahead in the chosen direction qualify.
    if (along <= 1.0f) continue;
    const float across = std::abs(d.x * way.y - d.y * way.x);
    // Example, moving right from (100, 100): a widget at (200, 100) scores 100, one at (140, 150)
    // scores 40 + 2 * 50 = 140, so the first wins although the second is nearer. On equal scores
    // the earlier in reading order stays.
    const float score = along + 2.0f * across;
    if (!best || score < bestScore) {
      best = candidate;
      bestScore = score;
    }
  }
  // With nothing that way the focus stays where it is.
  if (best) SetNavFocus(best);
}

bool UiSystem::PressNavFocus() {
  Selectable* focus = CurrentNavFocus();
  if (!focus) return false;
  // The point is taken once, before the press, because the press may move or destroy the widget.
  // Press and release go through Route, so a focus press follows the same rules as a finger's tap.
  const glm::vec2 at = WindowCentre(*focus);
  Route({PointerEvent::Kind::Press, at, kNavPointerId});
  Route({PointerEvent::Kind::Release, at, kNavPointerId});
  return true;
}

void UiSystem::FeedNavigation(const Input& input) {
  if (FocusedField()) return;
  // Taken by this frame's text field already (Enter or Escape ended its edit).
  if (TypingThisFrame()) return;
  const auto pressed = [&input](std::initializer_list<Key> keys) {
    return std::any_of(keys.begin(), keys.end(), [&input](Key k) { return input.WasKeyPressed(k); });
  };
  // An open list: up and down choose among its options, Enter closes it.
  if (Selectable* focus = CurrentNavFocus())
    if (auto* dropdown = dynamic_cast<Dropdown*>(focus); dropdown && dropdown->IsExpanded()) {
      // The choice stops at the ends and does not wrap: with three options, Down on index 2 gives
      // min(2, 3) = 2.
      if (pressed({Key::Up, Key::PadUp})) dropdown->SetValue(std::max(0, dropdown->Value() - 1));
      if (pressed({Key::Down, Key::PadDown}))
        dropdown->SetValue(std::min(static_cast<int>(dropdown->Options().size()) - 1, dropdown->Value() + 1));
      if (pressed({Key::Enter, Key::Space, Key::PadA})) dropdown->Hide();
      Touch();
      // Leaving here keeps the same arrow keys from also moving the focus off the open list.
      return;
    }
  // The keys are tested in turn, not as alternatives: Tab and Enter in one frame move the focus
  // and then press the newly focused widget.
  if (pressed({Key::Tab})) Navigate(NavMove::Next);
  if (pressed({Key::Up, Key::PadUp})) Navigate(NavMove::Up);
  if (pressed({Key::Down, Key::PadDown})) Navigate(NavMove::Down);
  if (pressed({Key::Left, Key::PadLeft})) Navigate(NavMove::Left);
  if (pressed({Key::Right, Key::PadRight})) Navigate(NavMove::Right);
  if (pressed({Key::Enter, Key::Space, Key::PadA})) PressNavFocus();
  // backFrame_ is set only when a button took the key; a press that found none leaves it as it
  // was.
  if (pressed({Key::Escape, Key::PadB}) && PressBackButton()) backFrame_ = engine_.GetTime().frameCount;
  Touch();
}

bool UiSystem::PressBackButton() {
  // Topmost first: the last canvas, and in it the last widget drawn.
  std::vector<Button*> buttons;
  for (const CanvasWidgets& entry : Snapshot())
    for (Widget* widget : entry.widgets)
      if (auto* button = dynamic_cast<Button*>(widget); button && button->backsOut) buttons.push_back(button);
  for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
    // A back button covered by something else, such as a dialog, is passed over and the next one
    // down is tried.
    if (!Reachable(**it)) continue;
    const glm::vec2 at = WindowCentre(**it);
    Route({PointerEvent::Kind::Press, at, kNavPointerId});
    Route({PointerEvent::Kind::Release, at, kNavPointerId});
    // One key press taps one button at most. Leaving right after the tap also means the collected
    // pointers are not used once its handlers have run.
    return true;
  }
  return false;
}

}  // namespace platform
