/*
 * Builds the settings popups in code and registers the builders under the paths by which the
 * popups are loaded. A box builder makes the root, the dimmed background and the panel, adds the
 * contents, then adds the popup's component and fills in its handles and values, and last moves
 * the root under the parent. No clicks are handled here: the components bind their buttons later
 * from these handles, so a button whose handle is left out stays dead.
 */
#include "progression/settings/settings_templates.h"

#include <string>
#include <vector>

#include "platform/engine/core/engine.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"
#include "progression/progression_support.h"
#include "progression/settings/credit_box.h"
#include "progression/settings/language_box.h"
#include "progression/settings/privacy_box.h"
#include "progression/settings/setting_box.h"
#include "progression/settings/tracking_box.h"
#include "progression/template_parts.h"
#include "shell/localization/localization.h"
#include "shell/popups/path_templates.h"
#include "shell/popups/popup_builders.h"

namespace progression {

namespace {

using engine::Color;
using engine::Object;
using engine::Vec2;

// Used by all three switches. A new row starts with the on picture, and SettingBox::InitState then
// draws the saved state over it.
constexpr const char* kSwitchOn = "switch_on";
constexpr const char* kSwitchOff = "switch_off";

// A null parent is allowed: the popup then stays where it was made.
void Adopt(Object* top, Object* parent) {
  if (parent) top->SetParent(parent);
}

// What a builder needs to wire up a row: the button to bind and the picture to change. The
// pointers serve only while building; the box keeps handles made from them.
struct SwitchRow {
  ui::Button* button = nullptr;
  ui::Image* state = nullptr;
};

// A whole-row switch: its icon, its name and the on/off picture.
SwitchRow CreateSwitchRow(Object& panel, std::string name, std::string icon, std::string key, float y) {
  SwitchRow row;
  row.button = ui::CreateButton(panel, std::move(name), "cell_bg", "", {780, 124}, {0.5f, 1}, {0, y});
  row.button->pressScale = 0.98f;
  Object& cell = row.button->object();
  // Across the 780 units of the row, the icon spans 30 to 122, the label 150 to 570 and the state
  // picture 605 to 755. Widening the label by more than 35 units to the right would run it into
  // the picture.
  Object* picture = ui::CreateUiObject(cell, "Icon", {0, 0.5f}, {92, 92}, {76, 2});
  ui::AddImage(*picture, std::move(icon), Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  CreateLabel(cell, "Label", std::move(key), 48, ui::kInk, {0, 0.5f}, {420, 90}, {360, 2}, ui::TextAnchor::kMiddleLeft,
              true);
  Object* state = ui::CreateUiObject(cell, "State", {1, 0.5f}, {150, 80}, {-100, 2});
  row.state = ui::AddImage(*state, kSwitchOn, Color::White(), ui::Image::Type::kSimple);
  row.state->raycastTarget = false;
  return row;
}

// Makes an empty line, placed from the panel's bottom edge, for SettingBox to fill. Best fit lets
// a long text shrink from size 34 down to 20 to stay within the 780 by 52 box.
ui::Text* CreateInfoLine(Object& panel, std::string name, float y) {
  Object* o = ui::CreateUiObject(panel, std::move(name), {0.5f, 0}, {780, 52}, {0, y});
  ui::Text* text = ui::AddText(*o, "", 34, ui::kInkSoft, ui::TextAnchor::kMiddleCenter, false);
  text->raycastTarget = false;
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 20;
  text->resizeTextMaxSize = 34;
  return text;
}

Object* BuildSettingBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "SettingBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_settings"), {920, 1640});
  LocalizeTitle(*parts.title, "s_settings");
  // The panel comes with a row for buttons that this popup does not use, so the row is hidden.
  parts.buttons->SetActive(false);
  Object& panel = *parts.panel;
  ui::Button* close = shell::AddCloseButton(panel);

  // The rows are 144 apart: 124 for the row and 20 for the gap, giving -200, -344 and -488 from
  // the panel's top edge.
  const SwitchRow sound = CreateSwitchRow(panel, "SoundButton", "icon_sound", "s_sound", -200);
  const SwitchRow music = CreateSwitchRow(panel, "MusicButton", "icon_music", "s_music", -344);
  const SwitchRow vibration = CreateSwitchRow(panel, "VibrationButton", "icon_vibrate", "s_vibration", -488);

  ui::Button* language = CreateKeyButton(panel, "LanguageButton", "button_blue", "s_language", {560, 130}, {0.5f, 1},
                                         {0, -660});
  Object* globe = ui::CreateUiObject(language->object(), "Icon", {0, 0.5f}, {84, 84}, {70, 6});
  ui::AddImage(*globe, "icon_language", Color::White(), ui::Image::Type::kSimple)->raycastTarget = false;
  // Moves the label's left edge in to 110, about where the globe ends, which spans 28 to 112.
  if (Object* label = language->object().Find("Label")) ui::RectOf(*label).SetOffsetMin({110, 14});

  // The four icon buttons stand 210 apart and mirror each other about the panel's centre: -315,
  // -105, 105 and 315.
  ui::Button* account = CreateIconButton(panel, "AccountButton", "icon_login", "s_login", {0.5f, 1}, {-315, -860}, 110);
  ui::Button* fanPage = CreateIconButton(panel, "FanPageButton", "icon_fan_page", "s_fan_page", {0.5f, 1},
                                         {-105, -860}, 110);
  ui::Button* aboutUs = CreateIconButton(panel, "AboutUsButton", "icon_credits", "s_about_us", {0.5f, 1}, {105, -860},
                                         110);
  ui::Button* privacy = CreateIconButton(panel, "PrivacyOptionButton", "icon_privacy", "s_privacy_options", {0.5f, 1},
                                         {315, -860}, 110);

  // The three web links, one under the other.
  ui::Button* policy = CreateKeyButton(panel, "PolicyButton", "button_grey", "s_privacy_policy", {520, 96}, {0.5f, 0},
                                       {0, 480});
  // The links stand 110 apart at a height of 96, which leaves 14 units between them; a fourth
  // needs the same step.
  ui::Button* terms = CreateKeyButton(panel, "TermOfServiceButton", "button_grey", "s_terms_of_service", {520, 96},
                                      {0.5f, 0}, {0, 370});
  ui::Button* moreGames = CreateKeyButton(panel, "MoreGameButton", "button_grey", "s_more_games", {520, 96},
                                          {0.5f, 0}, {0, 260});

  ui::Text* userId = CreateInfoLine(panel, "UserId", 160);
  ui::Text* version = CreateInfoLine(panel, "Version", 100);

  // The opener must be on the root before SettingBox is added, because the callback below fetches
  // it with GetComponent and uses the result without a null check.
  root->AddComponent<AppLinkOpener>();
  root->AddComponentWith<SettingBox>([&](SettingBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.CloseBtn = close->RefAs<ui::Button>();
    box.soundBtn = sound.button->RefAs<ui::Button>();
    box.soundImg = sound.state->RefAs<ui::Image>();
    box.soundSprt_On = kSwitchOn;
    box.soundSprt_Off = kSwitchOff;
    box.musicBtn = music.button->RefAs<ui::Button>();
    box.musicImg = music.state->RefAs<ui::Image>();
    box.musicSprt_On = kSwitchOn;
    box.musicSprt_Off = kSwitchOff;
    box.vibrationBtn = vibration.button->RefAs<ui::Button>();
    box.vibrationImg = vibration.state->RefAs<ui::Image>();
    box.vibrationSprt_On = kSwitchOn;
    box.vibrationSprt_Off = kSwitchOff;
    box.languageButton = language->RefAs<ui::Button>();
    box.accountBtn = account->RefAs<ui::Button>();
    box.fanpageBtn = fanPage->RefAs<ui::Button>();
    box.aboutUsBtn = aboutUs->RefAs<ui::Button>();
    box.privacyOptionBtn = privacy->RefAs<ui::Button>();
    box.policyBtn = policy->RefAs<ui::Button>();
    box.termOfServiceBtn = terms->RefAs<ui::Button>();
    box.moreGameButton = moreGames->RefAs<ui::Button>();
    box.userIdTXT = userId->RefAs<ui::Text>();
    box.versionTxt = version->RefAs<ui::Text>();
    box.linkOpener = root->GetComponent<AppLinkOpener>()->RefAs<AppLinkOpener>();
  });
  Adopt(root, parent);
  return root;
}

Object* BuildLanguageItem(engine::Engine& e, Object* parent) {
  // The picker builds its buttons into its grid; alone, one gets a canvas.
  Object* holder = parent ? parent : ui::CreateCanvas(e, "LanguageItemCanvas");
  ui::Button* button = ui::CreateButton(*holder, "LanguageItem", "cell_bg", "", {380, 104});
  button->pressScale = 0.97f;
  Object& cell = button->object();
  // The mark spans 20 to 84 and the label 90 to 370 of the 380 units. The label may have to hold
  // two names, so best fit lets it shrink from size 38 to 18.
  Object* mark = ui::CreateUiObject(cell, "Selected", {0, 0.5f}, {64, 64}, {52, 3});
  ui::Image* image = ui::AddImage(*mark, "checkbox", Color::White(), ui::Image::Type::kSimple);
  image->raycastTarget = false;
  Object* label = ui::CreateUiObject(cell, "Label", {0, 0.5f}, {280, 80}, {230, 3});
  ui::Text* text = ui::AddText(*label, "", 38, ui::kInk, ui::TextAnchor::kMiddleLeft, true);
  text->raycastTarget = false;
  text->resizeTextForBestFit = true;
  text->resizeTextMinSize = 18;
  text->resizeTextMaxSize = 38;
  // The mark was made with the same picture as offSprite, so a new button looks unselected until
  // ActiveSelected is called.
  cell.AddComponentWith<LanguageItem>([&](LanguageItem& item) {
    item.clickButton = button->RefAs<ui::Button>();
    item.languageText = text->RefAs<ui::Text>();
    item.selectedImage = image->RefAs<ui::Image>();
    item.onSprite = "checkmark";
    item.offSprite = "checkbox";
  });
  // The button's own object is returned, not the holder, because LanguageBox::Init looks for the
  // LanguageItem on what it gets and names and activates that object.
  return &cell;
}

Object* BuildLanguageBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "LanguageBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_language"), {920, 1240});
  LocalizeTitle(*parts.title, "s_language");
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);
  Object* grid = ui::CreateUiObject(*parts.panel, "Languages", {0.5f, 0.5f}, {800, 960}, {0, -50});
  grid->AddComponentWith<ui::GridLayoutGroup>([](ui::GridLayoutGroup& g) {
    // Two columns fill the grid's width exactly: 2 * 388 + 24 = 800. Eight rows take 8 * 104 + 7 *
    // 18 = 958 of its 960 units, so sixteen languages fit and a seventeenth would run out below.
    g.cellSize = {388, 104};
    g.spacing = {24, 18};
    g.constraint = ui::GridLayoutGroup::Constraint::kFixedColumnCount;
    g.constraintCount = 2;
    g.childAlignment = ui::TextAnchor::kUpperCenter;
  });
  root->AddComponentWith<LanguageBox>([&](LanguageBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.closeButton = close->RefAs<ui::Button>();
    box.parentGroup = grid->ref();
    // LanguageBox::Init instantiates this name once per language, so it must match the name
    // registered at the end.
    box.sampleFlagButton = std::string(kLanguageItemTemplate);
    for (std::string_view language : shell::kSupportedLanguages) box.flagDict.Value.emplace_back(language);
  });
  Adopt(root, parent);
  return root;
}

Object* BuildCreditBox(engine::Engine& e, Object* parent) {
  Object* root = shell::CreatePopupRoot(e, "CreditBox");
  shell::AddDimmedBackground(*root);
  shell::PanelParts parts = shell::CreatePanel(*root, shell::LocalizedText("s_credits"), {900, 1180});
  LocalizeTitle(*parts.title, "s_credits");
  parts.buttons->SetActive(false);
  ui::Button* close = shell::AddCloseButton(*parts.panel);

  // The text runs through a window of 800 units: it starts at the window's
  // top edge, and once its last line has left the top it comes in again
  // from below.
  constexpr float kWindow = 800;
  constexpr float kContent = 1000;
  Object* window = ui::CreateUiObject(*parts.panel, "Window", {0.5f, 0.5f}, {780, kWindow}, {0, -40});
  window->AddComponent<ui::RectMask2D>();
  // The centre starts at 400 - 500 = -100 from the window's centre, which puts the content's top
  // edge at 400, level with the window's.
  Object* content = ui::CreateUiObject(*window, "Content", {0.5f, 0.5f}, {760, kContent},
                                       {0, kWindow / 2 - kContent / 2});
  // With key set, text is a localisation key to look up; otherwise it is printed as it stands.
  struct Line {
    std::string text;
    bool key;
    int size;
    float height;
  };
  const std::vector<Line> lines = {
      {"Perchline", false, 84, 150},       {"s_credits_made_by", true, 46, 260},
      {"\u2665", false, 70, 120},           {"s_credits_thanks", true, 52, 260},
  };
  // y is the distance from the content's top to the next line's upper edge; half the height is
  // added because a line is placed by its centre. The four lines get the centres -75, -320, -550
  // and -780. The last one ends at 910, inside the 1000 of kContent, which has to grow if lines
  // are added beyond that.
  float y = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    Object* o = ui::CreateUiObject(*content, "Line" + std::to_string(i + 1), {0.5f, 1}, {740, line.height},
                                   {0, -y - line.height / 2});
    ui::Text* text = line.key ? AddLocalizedText(*o, line.text, line.size, ui::kInk, ui::TextAnchor::kMiddleCenter, true)
                              : ui::AddText(*o, line.text, line.size, Color::Bytes(242, 140, 30),
                                            ui::TextAnchor::kMiddleCenter, true);
    text->raycastTarget = false;
    text->lineSpacing = 1.1f;
    y += line.height + 40;
  }
  content->AddComponentWith<RunningCredit>([&](RunningCredit& r) {
    r.creditHeight = kWindow + kContent;
    r.topPos = kWindow / 2 + kContent / 2;
    r.bottomPos = -(kWindow / 2 + kContent / 2) - 1;
  });
  root->AddComponentWith<CreditBox>([&](CreditBox& box) {
    box.isPopup = true;
    box.mainPanel = parts.panel->ref();
    box.closeBtn = close->RefAs<ui::Button>();
    box.tcCredit = ui::RectOf(*content).RefAs<ui::RectTransform>();
    // RunContent reads this as its target; the RunningCredit added above goes by topPos and
    // bottomPos.
    box.endPostCredit = kWindow / 2 + kContent / 2;
  });
  Adopt(root, parent);
  return root;
}

// The yes/no question panel the privacy and tracking popups share.
struct Question {
  Object* root = nullptr;
  shell::PanelParts parts;
  ui::Button* yes = nullptr;
  ui::Button* no = nullptr;
};

Question CreateQuestion(engine::Engine& e, std::string name, std::string titleKey, std::string questionKey) {
  Question q;
  q.root = shell::CreatePopupRoot(e, std::move(name));
  shell::AddDimmedBackground(*q.root);
  // Both keys are first used to look up the text of the moment and only then moved into
  // LocalizeTitle. The other order would look up a moved-from string.
  q.parts = shell::CreatePanel(*q.root, shell::LocalizedText(titleKey), {880, 700});
  LocalizeTitle(*q.parts.title, std::move(titleKey));
  ui::Text* body = shell::AddBodyText(*q.parts.body, "Question", shell::LocalizedText(questionKey));
  LocalizeTitle(*body, std::move(questionKey));
  q.no = CreateKeyButton(*q.parts.buttons, "NoButton", "button_red", "s_no", shell::popup_look::kButtonSize);
  q.yes = CreateKeyButton(*q.parts.buttons, "YesButton", "button_green", "s_yes", shell::popup_look::kButtonSize);
  return q;
}

Object* BuildPrivacyBox(engine::Engine& e, Object* parent) {
  // The root has to carry a canvas, since its sorting order is set straight through the
  // GetComponent result.
  Question q = CreateQuestion(e, "PrivacyBox", "s_privacy", "s_privacy_question");
  // Not on the popup stack: it draws over the stacked popups itself.
  q.root->GetComponent<ui::Canvas>()->sortingOrder = PrivacyBox::kSortingOrder;
  // PrivacyBox does not derive from BaseBox, so it has no isPopup or mainPanel to fill in, unlike
  // the tracking popup below.
  q.root->AddComponentWith<PrivacyBox>([&](PrivacyBox& box) {
    box.yesBtn = q.yes->RefAs<ui::Button>();
    box.noBtn = q.no->RefAs<ui::Button>();
  });
  Adopt(q.root, parent);
  return q.root;
}

Object* BuildTrackingBox(engine::Engine& e, Object* parent) {
  Question q = CreateQuestion(e, "TrackingBox", "s_tracking", "s_tracking_question");
  q.root->AddComponentWith<TrackingBox>([&](TrackingBox& box) {
    box.isPopup = true;
    box.mainPanel = q.parts.panel->ref();
    box.yesTrackingBtn = q.yes->RefAs<ui::Button>();
    box.noTrackingBtn = q.no->RefAs<ui::Button>();
  });
  Adopt(q.root, parent);
  return q.root;
}

}  // namespace

// Has to run before the first Setup that loads one of these paths, as a popup without its template
// comes back as nullptr. The language item needs its own entry beside the picker's: the picker
// would open without it, but log an error for each language and have no buttons. A new popup needs
// a builder above and a line here.
void RegisterSettingsTemplates(engine::Engine& engine) {
  engine::Resources& resources = engine.resources();
  resources.RegisterTemplate(std::string(shell::PathTemplates::SETTING_BOX), BuildSettingBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::LANGUAGE_BOX), BuildLanguageBox);
  resources.RegisterTemplate(std::string(kLanguageItemTemplate), BuildLanguageItem);
  resources.RegisterTemplate(std::string(shell::PathTemplates::CREDIT_BOX), BuildCreditBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::PRIVACY_PATH), BuildPrivacyBox);
  resources.RegisterTemplate(std::string(shell::PathTemplates::TRACKING_BOX), BuildTrackingBox);
}

}  // namespace progression
