/*
 * Puts translations into text elements as they are shown. The plain component and its two case
 * variants share key resolution and writing, differ in what they do to the looked-up text, and
 * listen for re-localising while shown. The number variant stands apart, with its own text
 * reference and no subscription.
 */
#include "shell/localization/ui_localize.h"

#include <utility>

#include "platform/engine/core/object.h"
#include "platform/ui/text.h"
#include "shell/localization/localization.h"

namespace shell {

// ---- UILocalize ----

void UILocalize::OnShown() {
  // Hidden texts are brought up to date when they show again, so only shown
  // ones listen.
  relocalize_ = Localization::Current().OnLocalize([this] { Localize(); });
  Localize();
}

void UILocalize::OnStarted() { Localize(); }

// The callback captures this component, so the subscription ends with the hide.
void UILocalize::OnHidden() { relocalize_.Dispose(); }

ui::Text* UILocalize::target() const { return GetComponent<ui::Text>(); }

const std::string& UILocalize::ResolveKey() {
  if (key.empty()) {
    // Read only while the key is empty: after Show the label holds a translation, which is no
    // longer a key.
    if (ui::Text* text = target()) key = text->text;
  }
  return key;
}

void UILocalize::Show(std::string text) {
  if (ui::Text* label = target()) label->SetText(std::move(text));
}

void UILocalize::Localize() {
  if (ResolveKey().empty()) return;
  Show(Localization::Current().Get(key));
}

void UILocalizeToUpper::Localize() {
  if (ResolveKey().empty()) return;
  Show(ToUpperText(Localization::Current().Get(key)));
}

void UILocalizeFirstUpper::Localize() {
  if (ResolveKey().empty()) return;
  Show(FirstUpperText(Localization::Current().Get(key)));
}

// ---- UILocalizeWithNumber ----

void UILocalizeWithNumber::OnShown() { Localize(); }

void UILocalizeWithNumber::OnStarted() { Localize(); }

void UILocalizeWithNumber::Localize() {
  ui::Text* text = txtText.get();
  if (!text) return;
  // Taken before the label is overwritten, because the first frame localises again and the label
  // may read "Level 5" by then.
  if (key.empty()) key = text->text;
  if (key.empty()) return;
  const std::string translation = Localization::Current().Get(key);
  const std::string shown = Localization::ToArgument(number);
  text->SetText(PlaceholdersOf(translation).empty() ? translation + " " + shown : FormatText(translation, {shown}));
}

}  // namespace shell
