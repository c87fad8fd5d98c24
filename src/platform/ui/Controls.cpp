#include "platform/ui/Controls.h"

#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

// ---------------------------------------------------------------------------------------------
// Button

void Button::Press() {
  // The check belongs here because OnClick raises the event without one.
  if (AcceptsPointer()) onClick.Raise();
}

void Button::OnClick(const UiPointer& /*pointer*/) { onClick.Raise(); }

// ---------------------------------------------------------------------------------------------
// Toggle

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) return;
  // Stored before the event, so a listener that asks IsOn gets the new state.
  isOn_ = on;
  onValueChanged.Raise(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) { isOn_ = on; }

void Toggle::OnClick(const UiPointer& /*pointer*/) { SetIsOn(!isOn_); }

// ---------------------------------------------------------------------------------------------
// Dropdown

void Dropdown::ClearOptions() {
  options_.clear();
  // The old index and scroll mean nothing without the options, so both restart at 0; no event is
  // raised for it.
  value_ = 0;
  scroll_ = 0;
  Hide();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
  options_.insert(options_.end(), options.begin(), options.end());
}

void Dropdown::AddOption(std::string option) { options_.push_back(std::move(option)); }

std::string Dropdown::CaptionText() const {
  return value_ >= 0 && value_ < static_cast<int>(options_.size()) ? options_[value_] : std::string();
}

// The comparison uses the clamped index: with three options and the last selected, SetValue(7)
// stays at 2 and raises nothing.
void Dropdown::SetValue(int index) {
  const int before = value_;
  SetValueWithoutNotify(index);
  if (value_ != before) onValueChanged.Raise(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
  // With no options the range becomes 0 to 0, which keeps the clamp valid and the value at 0.
  const int last = std::max(0, static_cast<int>(options_.size()) - 1);
  value_ = std::clamp(index, 0, last);
}

void Dropdown::Show() {
  if (options_.empty()) return;
  // With 20 options, 8 visible and option 10 selected, the list opens at 10 - 4 = 6; option 19
  // would give 15, which is clamped to 12.
  expanded_ = true;
  // Open with the selected option in view.
  scroll_ = std::clamp(value_ - VisibleItemCount() / 2, 0, static_cast<int>(options_.size()) - VisibleItemCount());
}

void Dropdown::Hide() {
  expanded_ = false;
  // A press still held on the list is forgotten too, so its release chooses nothing.
  pressOnList_ = false;
  pressedItem_ = -1;
}

// At least one row even when maxVisibleItems is 0 or negative, but never more than there are
// options, so the largest scroll offset cannot fall below 0.
int Dropdown::VisibleItemCount() const {
  return std::min(std::max(1, maxVisibleItems), static_cast<int>(options_.size()));
}

float Dropdown::ItemHeight() { return itemHeight > 0.0f ? itemHeight : std::max(1.0f, Rect().CanvasRect().Size().y); }

bool Dropdown::OpensUpward() {
  const UiRect caption = Rect().CanvasRect();
  const float needed = ItemHeight() * static_cast<float>(VisibleItemCount());
  const Canvas* canvas = GetCanvas();
  const float above = canvas ? canvas->Size().y - caption.max.y : 0.0f;
  // Y grows upwards, so caption.min.y is the room below. A caption from 300 to 380 on a canvas
  // 1920 high, needing 640, opens upward: 300 is too little and 1540 above is more.
  return caption.min.y < needed && above > caption.min.y;
}

UiRect Dropdown::ListRect() {
  const UiRect caption = Rect().CanvasRect();
  const float height = ItemHeight() * static_cast<float>(VisibleItemCount());
  if (OpensUpward()) return {{caption.min.x, caption.max.y}, {caption.max.x, caption.max.y + height}};
  return {{caption.min.x, caption.min.y - height}, {caption.max.x, caption.min.y}};
}

UiRect Dropdown::ItemRect(int index) {
  const UiRect list = ListRect();
  const float h = ItemHeight();
  // Rows count down from the top edge. With the top at 640, rows of 80 and a scroll of 2, option 3
  // spans 480 to 560.
  const float top = list.max.y - static_cast<float>(index - scroll_) * h;
  return {{list.min.x, top - h}, {list.max.x, top}};
}

int Dropdown::ItemAt(glm::vec2 canvasPoint) {
  if (!expanded_ || !ListRect().Contains(canvasPoint)) return -1;
  const int k = static_cast<int>((ListRect().max.y - canvasPoint.y) / ItemHeight());
  // A point on the bottom edge of eight rows of 80 divides to 8; the clamp keeps it on the last
  // row, 7.
  const int index = scroll_ + std::clamp(k, 0, VisibleItemCount() - 1);
  return index < static_cast<int>(options_.size()) ? index : -1;
}

bool Dropdown::HitTest(glm::vec2 canvasPoint) {
  return Widget::HitTest(canvasPoint) || (expanded_ && ListRect().Contains(canvasPoint));
}

void Dropdown::OnPointerDown(const UiPointer& pointer) {
  if (expanded_ && ListRect().Contains(pointer.position)) {
    // Selectable never hears of a press on the list; the row and scroll at this moment are what
    // the drag and release compare with.
    pressOnList_ = true;
    pressedItem_ = ItemAt(pointer.position);
    dragStartY_ = pointer.position.y;
    dragStartScroll_ = scroll_;
    return;
  }
  Selectable::OnPointerDown(pointer);
}

void Dropdown::OnPointerDrag(const UiPointer& pointer) {
  if (!pressOnList_) {
    Selectable::OnPointerDrag(pointer);
    return;
  }
  const float h = ItemHeight();
  const float dy = pointer.position.y - dragStartY_;
  if (std::abs(dy) > h * 0.5f) pressedItem_ = -1;  // a drag scrolls, it does not choose
  const int maxScroll = static_cast<int>(options_.size()) - VisibleItemCount();
  // Counted from the scroll at the press, so rounding does not build up over many moves. Dragging
  // up by 200 with rows of 80 advances two options.
  scroll_ = std::clamp(dragStartScroll_ + static_cast<int>(dy / h), 0, std::max(0, maxScroll));
}

void Dropdown::OnPointerUp(const UiPointer& pointer, bool over) {
  if (!pressOnList_) {
    const bool wasHeld = IsHeld();
    Selectable::OnPointerUp(pointer, false);
    if (wasHeld && over && Widget::HitTest(pointer.position) && AcceptsPointer()) {
      if (expanded_)
        Hide();
      else
        Show();
    }
    return;
  }
  const int item = ItemAt(pointer.position);
  const int chosen = pressedItem_;
  pressOnList_ = false;
  pressedItem_ = -1;
  if (item >= 0 && item == chosen && AcceptsPointer()) {
    Hide();
    SetValue(item);
  }
}

void Dropdown::OnPointerCancel() {
  Selectable::OnPointerCancel();
  pressOnList_ = false;
  pressedItem_ = -1;
}

void Dropdown::OnDisable() {
  Selectable::OnDisable();
  Hide();
}

// ---------------------------------------------------------------------------------------------
// InputField

namespace {
size_t CodePoints(const std::string& s) {
  // UTF-8 continuation bytes have the form 10xxxxxx; skipping them counts one per character, so a
  // two-byte letter counts once.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}
}  // namespace

void InputField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  onValueChanged.Raise(text_);
}

void InputField::SetTextWithoutNotify(std::string text) { text_ = std::move(text); }

void InputField::Focus() {
  if (focused_ || !AcceptsPointer()) return;
  UiSystem::Of(GetEngine()).SetFocus(this);
}

void InputField::EndEdit() {
  if (!focused_) return;
  UiSystem::Of(GetEngine()).SetFocus(nullptr);
}

bool InputField::Accepts(char c, const std::string& current) const {
  const auto uc = static_cast<unsigned char>(c);
  switch (contentType) {
    // Refuses only ASCII control codes and DEL; bytes from 0x80 up pass, which lets multi-byte
    // characters through.
    case ContentType::Standard: return uc >= 0x20 && uc != 0x7F;
    case ContentType::IntegerNumber: return (c >= '0' && c <= '9') || (c == '-' && current.empty());
    case ContentType::DecimalNumber:
      if (c >= '0' && c <= '9') return true;
      if (c == '-') return current.empty();
      // One separator in all, point or comma: typing "1.5.2" leaves "1.52".
      if (c == '.' || c == ',') return current.find_first_of(".,") == std::string::npos;
      return false;
  }
  return false;
}

// Builds the whole result first, so a pasted string raises one event at most. The limit is tested
// only where a character starts, so the bytes of an admitted character are not cut off by it.
void InputField::Type(std::string_view utf8) {
  std::string next = text_;
  for (const char c : utf8) {
    if (!Accepts(c, next)) continue;
    const bool startsCodePoint = (c & 0xC0) != 0x80;
    if (characterLimit > 0 && startsCodePoint && CodePoints(next) >= static_cast<size_t>(characterLimit)) break;
    next += c;
  }
  SetText(std::move(next));
}

void InputField::Backspace() {
  if (text_.empty()) return;
  std::string next = text_;
  while (!next.empty() && (next.back() & 0xC0) == 0x80) next.pop_back();
  // The loop above drops the continuation bytes; this takes the lead byte, or the single byte of
  // an ASCII character.
  if (!next.empty()) next.pop_back();
  SetText(std::move(next));
}

void InputField::OnClick(const UiPointer& /*pointer*/) { Focus(); }

void InputField::OnDisable() {
  Selectable::OnDisable();
  EndEdit();
}

}  // namespace platform
