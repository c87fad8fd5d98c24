#pragma once
// The pressable widgets: button, on/off switch (Toggle), drop-down list and text input field.
// Each draws its own plate in `colour` (alpha 0: no plate); labels and icons are child widgets.
// "Enabled" is the component's own switch (SetEnabled): a disabled control is still drawn, with
// the disabled look, but takes no tap; so does one that is not interactable.
#include "platform/runtime/Event.h"
#include "platform/ui/Graphics.h"
#include "platform/ui/Widget.h"

#include <string>
#include <vector>

namespace platform {

class Button final : public Selectable {
 public:
  Button() { colour = {0.25f, 0.55f, 0.95f, 1.0f}; }
  float cornerRadius = 28.0f;  // [canvas units]
  // Escape, and a controller's B, press it (a tap at its centre) while a tap could reach it: the close,
  // decline and resume buttons of the screens.
  bool backsOut = false;

  Event<> onClick;

  // As if tapped (tools, scripts): raises onClick when active, enabled and interactable.
  void Press();

 protected:
  void OnClick(const UiPointer& pointer) override;
};

class Toggle : public Selectable {
 public:
  Toggle() { colour = {0.30f, 0.80f, 0.45f, 1.0f}; }
  glm::vec4 offColour{0.55f, 0.58f, 0.64f, 1.0f};  // track colour while off (`colour` while on)

  Event<bool> onValueChanged;

  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);               // raises onValueChanged when the state changes
  void SetIsOnWithoutNotify(bool on);  // loading stored settings into the switch

 protected:
  void OnClick(const UiPointer& pointer) override;

 private:
  bool isOn_ = false;
};

// A list of text options, one selected; a tap opens the list over everything, a tap on an option
// selects it and closes the list, a tap anywhere else closes it.
class Dropdown : public Selectable {
 public:
  Dropdown() { colour = {0.93f, 0.94f, 0.97f, 1.0f}; }
  float fontSize = 40.0f;   // [canvas units]
  float itemHeight = 0.0f;  // [canvas units] of one listed option; 0: the drop-down's own height
  int maxVisibleItems = 8;  // longer lists scroll with a drag
  glm::vec4 textColour{0.10f, 0.12f, 0.18f, 1.0f};

  Event<int> onValueChanged;

  // Options
  void ClearOptions();  // selected index back to 0
  void AddOptions(const std::vector<std::string>& options);
  void AddOption(std::string option);
  const std::vector<std::string>& Options() const { return options_; }
  std::string CaptionText() const;  // the selected option, or "" when there are none

  // Selection (index from 0; clamped to the options)
  int Value() const { return value_; }
  void SetValue(int index);  // raises onValueChanged when the index changes
  void SetValueWithoutNotify(int index);

  // The open list
  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide();
  // Rectangles in canvas units of the open list and of option i (valid while expanded).
  UiRect ListRect();
  UiRect ItemRect(int index);
  int FirstVisibleItem() const { return scroll_; }
  int VisibleItemCount() const;

  bool HitTest(glm::vec2 canvasPoint) override;

 protected:
  friend class UiSystem;
  void OnPointerDown(const UiPointer& pointer) override;
  void OnPointerDrag(const UiPointer& pointer) override;
  void OnPointerUp(const UiPointer& pointer, bool over) override;
  void OnPointerCancel() override;
  void OnDisable() override;

 private:
  int ItemAt(glm::vec2 canvasPoint);
  float ItemHeight();
  bool OpensUpward();

  std::vector<std::string> options_;
  int value_ = 0;
  bool expanded_ = false;
  bool pressOnList_ = false;
  int pressedItem_ = -1;
  int scroll_ = 0;
  float dragStartY_ = 0.0f;
  int dragStartScroll_ = 0;
};

enum class ContentType : uint8_t { Standard, IntegerNumber, DecimalNumber };

// A one-line text field: a tap gives it the keyboard focus; typed text goes in, Backspace takes a
// character out, Enter or Escape or a tap elsewhere ends the edit (onEndEdit).
class InputField : public Selectable {
 public:
  InputField() { colour = {1.0f, 1.0f, 1.0f, 1.0f}; }
  float fontSize = 40.0f;  // [canvas units]
  glm::vec4 textColour{0.10f, 0.12f, 0.18f, 1.0f};
  std::string placeholder;
  ContentType contentType = ContentType::Standard;
  int characterLimit = 0;  // [characters] 0: none

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;

  const std::string& GetText() const { return text_; }
  void SetText(std::string text);  // raises onValueChanged when the text changes
  void SetTextWithoutNotify(std::string text);

  // Focus
  bool IsFocused() const { return focused_; }
  void Focus();    // takes the keyboard (ends another field's edit)
  void EndEdit();  // gives the keyboard back, raising onEndEdit

  // Editing, as the UI system feeds the keyboard (public for tools and tests).
  void Type(std::string_view utf8);  // characters the content type refuses are skipped
  void Backspace();                  // removes the last character (a whole UTF-8 sequence)

 protected:
  friend class UiSystem;
  void OnClick(const UiPointer& pointer) override;
  void OnDisable() override;

 private:
  bool Accepts(char c, const std::string& current) const;
  std::string text_;
  bool focused_ = false;
};

}  // namespace platform
