#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "shell/popups/base_box.h"

namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

namespace progression {

// The offered languages, in the picker's order, by their English names
// (designer data; each one has a table and a name entry in every table).
struct LanguageSpriteDictionary {
  std::vector<std::string> Value;
};

// One language's button of the picker: the label, and the mark of the
// current choice. The label is worked out again each time the button shows,
// so it follows the language of that moment.
class LanguageItem : public engine::Component {
 public:
  using Pick = std::function<void(LanguageItem&)>;

  // ---- designer values ----
  engine::Ref<ui::Button> clickButton;
  engine::Ref<ui::Text> languageText;
  engine::Ref<ui::Image> selectedImage;
  std::string onSprite, offSprite;

  void Init(std::string language, Pick pick);
  void ActiveSelected(bool selected);
  void OnClickFlagButton();
  // With English current: the English name; otherwise the English name, two
  // spaces and the name in the current language in parentheses
  // ("German  (Allemand)" while French is current).
  static std::string GetLanguageText(std::string_view language);

  const std::optional<std::string>& language() const { return _language; }
  bool selected() const { return selected_; }

 protected:
  void OnShown() override;

 private:
  void ShowLabel();

  Pick _clickAction;
  std::optional<std::string> _language;
  bool selected_ = false;
};

// The language picker, opened from the settings. A pick loads that
// language's table into the localisation module, makes it current (which
// stores it for the next start), has every shown text look itself up again
// and posts CHANGE_LANGUAGE, also when the language was current already.
class LanguageBox : public shell::BaseBox {
 public:
  // ---- designer values ----
  LanguageSpriteDictionary flagDict;
  engine::ObjectRef parentGroup;
  // The template each language's button is made from.
  std::string sampleFlagButton;
  engine::Ref<ui::Button> closeButton;

  static LanguageBox* instance();
  // Made from "UI/Popups/LanguageBox" once per scene; the arguments are not
  // used. The caller shows it; the buttons are built before its first frame.
  static LanguageBox* Setup(bool isSaveBox = false, std::function<void()> actionOpenBoxSave = {});

  void Init(std::function<void()> changeLanguageAction, std::function<void()> closeAction);
  void OnClickLanguage(std::string_view name);
  void OnSelectFlagItem(LanguageItem& item);
  void OnClickDismiss();
  void ReloadFlag() {}

  std::vector<LanguageItem*> flagItems() const;

 protected:
  void OnStarted() override;

 private:
  std::vector<engine::Ref<LanguageItem>> _flagItems;
  std::function<void()> _changeLanguageAction;
  std::function<void()> _closeAction;
};

}  // namespace progression
