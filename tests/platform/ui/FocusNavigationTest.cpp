// Keyboard and controller focus: which widgets it visits and in what order, pressing through the rules
// of a tap, the back buttons, and nothing moving while a text field has the keyboard.
#include "platform/ui/Controls.h"
#include "platform/ui/Graphics.h"
#include "UiTestKit.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

class FocusNavigation : public testkit::UiScene {
 protected:
  void Keys(std::initializer_list<Key> keys) {
    Input& input = engine.GetInput();
    input.BeginFrame();
    for (Key k : keys) input.SetKey(k, true);
    engine.Frame(testkit::kFrame);
    input.BeginFrame();
    for (Key k : keys) input.SetKey(k, false);
    engine.Frame(testkit::kFrame);
  }
  UiSystem& Ui() { return UiSystem::Of(engine); }
  // Two rows of two buttons, canvas y up: A B on top, C D below.
  void Grid() {
    a = &Place<Button>("A", {100, 1500}, {400, 1700});
    b = &Place<Button>("B", {600, 1500}, {900, 1700});
    c = &Place<Button>("C", {100, 900}, {400, 1100});
    d = &Place<Button>("D", {600, 900}, {900, 1100});
  }
  Button* a = nullptr;
  Button* b = nullptr;
  Button* c = nullptr;
  Button* d = nullptr;
};

TEST_F(FocusNavigation, TabGoesInReadingOrderAndTheArrowsToTheNearestThatWay) {
  Grid();
  EXPECT_EQ(Ui().NavFocus(), nullptr) << "no focus before the first move";
  EXPECT_EQ(Ui().Focusable(), (std::vector<Selectable*>{a, b, c, d}));
  Keys({Key::Tab});
  EXPECT_EQ(Ui().NavFocus(), a);
  Keys({Key::Tab});
  EXPECT_EQ(Ui().NavFocus(), b);
  Keys({Key::Down});
  EXPECT_EQ(Ui().NavFocus(), d);
  Keys({Key::Left});
  EXPECT_EQ(Ui().NavFocus(), c);
  Keys({Key::Left});
  EXPECT_EQ(Ui().NavFocus(), c) << "nothing further that way: the focus stays";
  Keys({Key::PadUp});
  EXPECT_EQ(Ui().NavFocus(), a) << "the d-pad moves it too";
  Keys({Key::Tab});
  Keys({Key::Tab});
  Keys({Key::Tab});
  Keys({Key::Tab});
  EXPECT_EQ(Ui().NavFocus(), a) << "Tab wraps round";
}

TEST_F(FocusNavigation, EnterSpaceAndAPressTheFocusedButtonAsATapWould) {
  Grid();
  int clicks = 0;
  b->onClick.Subscribe([&clicks] { ++clicks; });
  Keys({Key::Enter});
  EXPECT_EQ(clicks, 0) << "nothing is focused yet";
  Keys({Key::Right});  // the first move focuses A
  Keys({Key::Right});
  ASSERT_EQ(Ui().NavFocus(), b);
  Keys({Key::Enter});
  Keys({Key::Space});
  Keys({Key::PadA});
  EXPECT_EQ(clicks, 3);
  Toggle& toggle = Place<Toggle>("Switch", {100, 300}, {300, 400});
  Ui().SetNavFocus(&toggle);
  Keys({Key::Enter});
  EXPECT_TRUE(toggle.IsOn());
}

TEST_F(FocusNavigation, OnlyWhatATapCouldReachTakesTheFocus) {
  Grid();
  b->SetEnabled(false);                             // waits to be enabled, like the menu's first 0.1 s
  c->interactable = false;                          // a tutorial's other side
  Place<Panel>("Cover", {500, 800}, {1000, 1200});  // a panel over D
  EXPECT_EQ(Ui().Focusable(), (std::vector<Selectable*>{a}));
  Keys({Key::Tab});
  ASSERT_EQ(Ui().NavFocus(), a);
  int clicks = 0;
  a->onClick.Subscribe([&clicks] { ++clicks; });
  Place<Panel>("Dialog", {0, 0}, {1080, 1920});  // a full-screen panel comes up
  EXPECT_EQ(Ui().NavFocus(), nullptr) << "covered: the focus is dropped";
  Keys({Key::Enter});
  EXPECT_EQ(clicks, 0);
}

TEST_F(FocusNavigation, EscapeAndBPressTheTopmostBackButtonInReach) {
  Grid();
  int declined = 0, closed = 0;
  a->backsOut = true;
  a->onClick.Subscribe([&declined] { ++declined; });
  Keys({Key::Escape});
  EXPECT_EQ(declined, 1);
  EXPECT_TRUE(Ui().BackTakenThisFrame() == false) << "only in the frame it was taken";
  Place<Panel>("Dialog", {0, 0}, {1080, 1920});
  Button& close = Place<Button>("Close", {800, 1800}, {1000, 1900});
  close.backsOut = true;
  close.onClick.Subscribe([&closed] { ++closed; });
  Keys({Key::PadB});
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(declined, 1) << "the button under the dialog is out of reach";
  close.SetEnabled(false);
  Keys({Key::Escape});
  EXPECT_EQ(closed + declined, 2) << "a disabled back button takes nothing";
}

TEST_F(FocusNavigation, NothingMovesWhileATextFieldHasTheKeyboard) {
  Grid();
  InputField& field = Place<InputField>("Field", {100, 300}, {900, 400});
  Keys({Key::Tab});
  ASSERT_EQ(Ui().NavFocus(), a);
  field.Focus();
  Keys({Key::Tab});
  Keys({Key::Right});
  EXPECT_EQ(Ui().NavFocus(), a);
  int clicks = 0;
  a->onClick.Subscribe([&clicks] { ++clicks; });
  Keys({Key::Enter});  // ends the edit, presses nothing
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(clicks, 0);
  Keys({Key::Enter});
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace platform
