#pragma once

#include <string>

#include "platform/ui/selectable.h"

namespace ui {

class Text;

// A one-line text entry. A tap focuses it; typed text (from the window, see
// UiSystem::QueueTextInput) goes in; Backspace deletes; Enter or a tap
// elsewhere ends the edit.
class InputField : public Selectable {
 public:
  enum class ContentType { kStandard, kIntegerNumber, kDecimalNumber, kAlphanumeric, kName, kEmailAddress, kPassword };

  engine::Ref<Text> textComponent;
  engine::Ref<Graphic> placeholder;
  ContentType contentType = ContentType::kStandard;
  // 0: no limit (counted in characters, not bytes).
  int characterLimit = 0;
  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;

  const std::string& text() const { return text_; }
  void SetText(std::string value);
  void SetTextWithoutNotify(std::string value);
  bool isFocused() const { return focused_; }
  void ActivateInputField();
  void DeactivateInputField();
  // Adds typed text as the keyboard would (filtered by the content type and limit).
  void Insert(std::string_view utf8);
  void Backspace();

  void OnPointerClick(const engine::PointerEvent& e) override;

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnHidden() override;

 private:
  friend class UiSystem;
  void Set(std::string value, bool notify);
  bool Accepts(char32_t c, const std::string& sofar) const;
  void UpdateDisplay();
  void LoseFocus();

  std::string text_;
  bool focused_ = false;
  int64_t focusFrame_ = -1;
};

}  // namespace ui
