#pragma once

#include <string>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/reactive/reactive.h"

namespace ui {
class Text;
}

namespace shell {

// Shows the translation of `key` in the ui::Text on its object: when shown,
// at its first frame, and whenever the module re-localises its texts
// (Localization::LocalizeAll, after a language change).
//
// With `key` empty, the text element's own text at the first localise is the
// key, kept from then on (so designers can write the key into the label).
// With no key after that, the text is left alone.
class UILocalize : public engine::Component {
 public:
  std::string key;

  // The localise step; variants change how the translation is shown.
  virtual void Localize();

 protected:
  void OnShown() override;
  void OnStarted() override;
  void OnHidden() override;

  // The text element beside this component, or nullptr.
  ui::Text* target() const;
  // The key after the fallback to the text element's text ("" when none).
  const std::string& ResolveKey();
  // Writes `text` into the text element, if there is one.
  void Show(std::string text);

 private:
  engine::Subscription relocalize_;
};

// The translation in upper case.
class UILocalizeToUpper : public UILocalize {
 public:
  void Localize() override;
};

// The translation in lower case with its first letter in upper case.
class UILocalizeFirstUpper : public UILocalize {
 public:
  void Localize() override;
};

// The translation of `key` and the designer number `number` in `txtText`,
// written when shown and at its first frame (not on a re-localise). A
// translation with a {0} slot gets the number there ("Level {0}" -> "Level 5");
// any other gets a blank and the number after it ("Wave" -> "Wave 5").
class UILocalizeWithNumber : public engine::Component {
 public:
  std::string key;
  int number = 0;
  engine::Ref<ui::Text> txtText;

  void Localize();

 protected:
  void OnShown() override;
  void OnStarted() override;
};

}  // namespace shell
