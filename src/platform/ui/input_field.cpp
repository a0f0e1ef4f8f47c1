/*
 * Runs the editing of a one-line text field. While the field has focus, OnFrame takes the typed
 * text from UiSystem, filters it through Insert and stores it with Set, which redraws before
 * telling listeners. Focus is held twice, in focused_ and in UiSystem, so a field learns that
 * another took over by comparing the two on its next frame. Text set from code passes through Set
 * too, but skips the content-type filter.
 */
#include "platform/ui/input_field.h"

#include <cmath>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_system.h"

namespace ui {
namespace {

// Chooses the length by range and puts six bits in each trailing byte: U+20AC falls in the
// three-byte case and becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Counts code points, so a letter followed by a separate combining accent counts as two towards
// characterLimit.
int CountCodePoints(std::string_view s) {
  int n = 0;
  for (size_t i = 0; i < s.size();) {
    NextCodePoint(s, i);
    ++n;
  }
  return n;
}

}  // namespace

void InputField::OnCreated() { UpdateDisplay(); }

void InputField::SetText(std::string value) { Set(std::move(value), true); }
void InputField::SetTextWithoutNotify(std::string value) { Set(std::move(value), false); }

void InputField::Set(std::string value, bool notify) {
  // Cuts on code point boundaries, so a multi-byte character is kept whole or dropped whole.
  if (characterLimit > 0 && CountCodePoints(value) > characterLimit) {
    std::string cut;
    size_t i = 0;
    for (int n = 0; n < characterLimit && i < value.size(); ++n) {
      const size_t start = i;
      NextCodePoint(value, i);
      cut.append(value, start, i - start);
    }
    value = std::move(cut);
  }
  // An unchanged value causes no redraw and no event.
  if (value == text_) return;
  text_ = std::move(value);
  UpdateDisplay();
  if (notify) onValueChanged.Invoke(text_);
}

// `sofar` is the text before c. As input is appended at the end, an empty `sofar` means c comes
// first, the one place a minus may stand. Typing -1.5.2 into a decimal field gives -1.52, because
// the second point is refused.
bool InputField::Accepts(char32_t c, const std::string& sofar) const {
  if (c < 0x20 || c == 0x7F) return false;
  const bool digit = c >= '0' && c <= '9';
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  switch (contentType) {
    case ContentType::kIntegerNumber:
      return digit || (c == '-' && sofar.empty());
    case ContentType::kDecimalNumber:
      return digit || (c == '-' && sofar.empty()) || (c == '.' && sofar.find('.') == std::string::npos);
    case ContentType::kAlphanumeric:
      return digit || letter;
    case ContentType::kEmailAddress:
      return c != ' ';
    case ContentType::kName:
      return c != '\t';
    case ContentType::kStandard:
    case ContentType::kPassword:
      return true;
  }
  return true;
}

// Works on a copy and calls Set once, so a batch of typed characters raises at most one
// onValueChanged. Refused characters do not use up the limit.
void InputField::Insert(std::string_view utf8) {
  std::string next = text_;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    if (characterLimit > 0 && CountCodePoints(next) >= characterLimit) break;
    if (Accepts(c, next)) AppendUtf8(next, c);
  }
  Set(std::move(next), true);
}

void InputField::Backspace() {
  if (text_.empty()) return;
  // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte. For C3 A9, cut moves
  // from 1 to 0 and both bytes go.
  size_t cut = text_.size() - 1;
  while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
  Set(text_.substr(0, cut), true);
}

void InputField::ActivateInputField() {
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  focusFrame_ = engine().time().frameCount();
  UiSystem& ui = UiSystem::Of(engine());
  ui.SetFocus(this);
  ui.TakeTextInput();  // what was typed before the focus is not for this field
  UpdateDisplay();
}

void InputField::DeactivateInputField() {
  if (!focused_) return;
  // Focus is dropped first, so onEndEdit listeners see isFocused() as false.
  LoseFocus();
  onEndEdit.Invoke(text_);
}

void InputField::LoseFocus() {
  focused_ = false;
  UiSystem& ui = UiSystem::Of(engine());
  // Another field may already hold the focus; clearing it unconditionally would take it away from
  // that field.
  if (ui.focused() == this) ui.SetFocus(nullptr);
  UpdateDisplay();
}

void InputField::OnPointerClick(const engine::PointerEvent&) { ActivateInputField(); }

void InputField::OnFrame() {
  Selectable::OnFrame();
  if (!focused_) return;
  engine::Input& input = engine().input();
  UiSystem& ui = UiSystem::Of(engine());
  if (ui.focused() != this) {
    LoseFocus();
    onEndEdit.Invoke(text_);
    return;
  }
  // Typed text goes in before the keys are handled, so characters arriving in the same frame as
  // Enter are part of what is submitted.
  const std::string typed = ui.TakeTextInput();
  if (!typed.empty()) Insert(typed);
  if (input.GetKeyDown(engine::Key::kBackspace)) Backspace();
  if (input.GetKeyDown(engine::Key::kEnter)) {
    onSubmit.Invoke(text_);
    // Raises onEndEdit after onSubmit, unless an onSubmit listener has already ended the edit.
    DeactivateInputField();
    return;
  }
  // A press anywhere else ends the edit (not the press that focused it).
  if (input.pointerDownThisFrame() && engine().time().frameCount() != focusFrame_) {
    engine::Object* hit = input.HitTest(input.pointerPosition());
    if (!hit || !hit->IsChildOf(&object())) {
      DeactivateInputField();
      return;
    }
  }
  UpdateDisplay();
}

void InputField::OnHidden() {
  Selectable::OnHidden();
  if (focused_) DeactivateInputField();
}

void InputField::UpdateDisplay() {
  if (Text* t = textComponent.get()) {
    // Markup typed by the player is shown as plain characters.
    t->richText = false;
    std::string shown;
    if (contentType == ContentType::kPassword) {
      for (int i = 0, n = CountCodePoints(text_); i < n; ++i) shown += "\xE2\x80\xA2";  // bullet
    } else {
      shown = text_;
    }
    // A caret that blinks twice a second while focused.
    if (focused_ && std::fmod(engine().time().unscaledTime(), 1.0) < 0.5) shown += "|";
    t->text = std::move(shown);
  }
  if (Graphic* p = placeholder.get()) p->SetEnabled(text_.empty() && !focused_);
}

}  // namespace ui
