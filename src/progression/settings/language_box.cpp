/*
 * Builds the language picker's buttons and carries a pick through to the localisation module. When
 * the box starts, it makes one button per offered language and hands each a callback. A click goes
 * from the button to that callback, which first moves the mark and then changes the language. The
 * callbacks hold handles and look their target up again when they run, so one that outlives its
 * box does nothing.
 */
#include "progression/settings/language_box.h"

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/graphic.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "shell/core/event_dispatcher.h"
#include "shell/localization/localization.h"
#include "shell/localization/localize_service.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace progression {

void LanguageItem::Init(std::string language, Pick pick) {
  if (ui::Button* button = clickButton.get()) {
    // Dropping the old listeners first keeps a second Init from making one click count as two
    // picks.
    button->onClick.RemoveAllListeners();
    Keep(button->onClick.AddListener([self = RefAs<LanguageItem>()] {
      if (LanguageItem* item = self.get()) item->OnClickFlagButton();
    }));
  }
  _language = std::move(language);
  _clickAction = std::move(pick);
  ShowLabel();
}

void LanguageItem::OnShown() { ShowLabel(); }

void LanguageItem::ShowLabel() {
  ui::Text* text = languageText.get();
  // If OnShown comes before Init there is no language yet, and the label is left as it is.
  if (text && _language) text->text = GetLanguageText(*_language);
}

std::string LanguageItem::GetLanguageText(std::string_view language) {
  shell::Localization& module = shell::Localization::Current();
  if (module.language() == shell::kDefaultLanguage) return std::string(language);
  // The pattern swaps its arguments: {0} is the translated name but is printed last, so the
  // English name leads.
  return shell::FormatText("{1}  ({0})", {module.Get(language), std::string(language)});
}

void LanguageItem::ActiveSelected(bool selected) {
  selected_ = selected;
  if (ui::Image* mark = selectedImage.get()) mark->SetSprite(selected ? onSprite : offSprite);
}

void LanguageItem::OnClickFlagButton() {
  shell::PlayClickSound();
  if (_clickAction) _clickAction(*this);
}

LanguageBox* LanguageBox::instance() { return shell::BoxInstance<LanguageBox>::Get(); }

LanguageBox* LanguageBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  return shell::BoxInstance<LanguageBox>::LoadOnce(shell::PathTemplates::LANGUAGE_BOX, made);
}

void LanguageBox::OnStarted() {
  if (ui::Button* close = closeButton.get()) {
    close->onClick.RemoveAllListeners();
    Keep(close->onClick.AddListener([self = RefAs<LanguageBox>()] {
      if (LanguageBox* box = self.get()) box->OnClickDismiss();
    }));
  }
  Init([] {}, [self = RefAs<LanguageBox>()] {
    if (LanguageBox* box = self.get()) box->Close();
  });
}

void LanguageBox::Init(std::function<void()> changeLanguageAction, std::function<void()> closeAction) {
  _flagItems.clear();
  engine::Object* parent = parentGroup.get();
  const std::string& current = shell::Localization::Current().language();
  for (const std::string& language : flagDict.Value) {
    engine::Object* made = parent ? engine().resources().Instantiate(sampleFlagButton, parent) : nullptr;
    LanguageItem* item = made ? made->GetComponent<LanguageItem>() : nullptr;
    if (!item) {
      engine::Log::Error(engine::Log::Line("LanguageBox: no language button from \"", sampleFlagButton, "\""));
      // An object made without a LanguageItem is removed again, so it takes no cell in the grid.
      // That language is skipped and the loop goes on with the others.
      if (made) made->Destroy();
      continue;
    }
    item->Init(language, [self = RefAs<LanguageBox>()](LanguageItem& picked) {
      LanguageBox* box = self.get();
      if (!box || !picked.language()) return;
      box->OnSelectFlagItem(picked);
      box->OnClickLanguage(*picked.language());
    });
    // This sets the mark for the language current while the buttons are built; later picks move it
    // through OnSelectFlagItem.
    item->ActiveSelected(current == language);
    made->SetName(language);
    made->SetActive(true);
    _flagItems.push_back(item->RefAs<LanguageItem>());
  }
  _changeLanguageAction = std::move(changeLanguageAction);
  _closeAction = std::move(closeAction);
}

std::vector<LanguageItem*> LanguageBox::flagItems() const {
  std::vector<LanguageItem*> out;
  for (const auto& ref : _flagItems) {
    if (LanguageItem* item = ref.get()) out.push_back(item);
  }
  return out;
}

void LanguageBox::OnSelectFlagItem(LanguageItem& picked) {
  // Comparing addresses marks the picked button and clears the others in one pass, so no two stay
  // marked.
  for (LanguageItem* item : flagItems()) item->ActiveSelected(item == &picked);
}

void LanguageBox::OnClickLanguage(std::string_view name) {
  shell::Localization& module = shell::Localization::Current();
  if (name != module.language()) {
    // The load function maps only offered languages to their tables.
    if (auto table = shell::LocalizeService::LoadFunction(engine(), name)) {
      // The table goes in before the language becomes current, so that lookups made after the
      // switch can find its texts. A language without a table name of its own is merged under its
      // plain name.
      module.MergeTable(*table, shell::LocalizeService::TableNameOf(name).value_or(name));
    }
    module.SetLanguage(name);
    engine::Log::Error(engine::Log::Line("language ", name));
  }
  module.LocalizeAll();
  if (_changeLanguageAction) _changeLanguageAction();
  // Posted last, because listeners such as SettingBox format their lines anew from the module and
  // need the new language in place.
  shell::EventDispatcher::Instance().PostEvent(shell::EventID::CHANGE_LANGUAGE);
}

void LanguageBox::OnClickDismiss() {
  if (_closeAction) _closeAction();
}

}  // namespace progression
