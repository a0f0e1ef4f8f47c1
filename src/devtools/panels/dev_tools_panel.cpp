/*
 * Builds the developer tools scene and turns its buttons into level checks, sheet imports,
 * content-pack tests and duel tools; with NDEBUG defined, only Links and an empty RegisterDevTools
 * remain. RegisterDevTools stores the links and registers the scene builder, which creates the
 * widgets, adds the tool components to the canvas, gives DevToolsPanel refs to both and then wires
 * the clicks. Level checks finish within the click and write their result at once. Sheet loads
 * instead set a pending flag, which OnFrame clears once the tool has stopped loading. The status
 * lines carry a short result or an error.
 */
#include "devtools/panels/dev_tools_panel.h"

#include <utility>

#include "platform/engine/core/engine.h"

#ifndef NDEBUG
#include <optional>

#include "devtools/levels/create_level_tool.h"
#include "devtools/levels/get_type_level.h"
#include "devtools/levels/level_file_passes.h"
#include "devtools/levels/level_validator_run.h"
#include "devtools/packs/assetbundle_test.h"
#include "devtools/panels/login_clone.h"
#include "devtools/panels/quest_test.h"
#include "devtools/pvp/pvp_test.h"
#include "devtools/pvp/show_pvp_config.h"
#include "devtools/sheets/get_data_piece.h"
#include "devtools/sheets/record_schema.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/engine/scene/scene_manager.h"
#include "platform/ui/builders.h"
#include "puzzle/screen/game_scene.h"
#include "pvp/ranking/pvp_config_controller.h"
#endif

namespace devtools {

// The links live in the engine as an extension, one set per engine. RegisterDevTools writes them
// and PlayThrough later reads registerGame from them, so registration has to come first.
DevToolsLinks& Links(engine::Engine& engine) { return engine.Extension<DevToolsLinks>(); }

#ifndef NDEBUG

namespace {

using engine::Object;
using ui::Vec2;

constexpr const char* kSceneName = "DevTools";
const engine::Color kWhite = engine::Color::White();

// Positions count from the top centre of the parent, so y is negative going down: {-350, -70} lies
// 350 left of the middle and 70 below the top edge. The label is no raycast target, so it cannot
// take a click meant for a control beneath it.
ui::Text* Label(Object& parent, std::string name, std::string text, Vec2 size, Vec2 position, int fontSize = 36,
                ui::TextAnchor align = ui::TextAnchor::kMiddleLeft) {
  Object* o = ui::CreateUiObject(parent, std::move(name), {0.5f, 1}, size, position);
  ui::Text* label = ui::AddText(*o, std::move(text), fontSize, kWhite, align, true);
  label->raycastTarget = false;
  return label;
}

// The number flag limits what can be typed, but the text can still be empty, so readers go through
// NumberIn.
ui::InputField* Field(Object& parent, std::string name, std::string placeholder, Vec2 size, Vec2 position,
                      bool number = false) {
  ui::InputField* field =
      ui::CreateInputField(parent, std::move(name), std::move(placeholder), size, {0.5f, 1}, position);
  if (number) field->contentType = ui::InputField::ContentType::kIntegerNumber;
  return field;
}

ui::Button* Button(Object& parent, std::string name, std::string label, const char* sprite, Vec2 position,
                   Vec2 size = {230, 84}) {
  return ui::CreateButton(parent, std::move(name), sprite, std::move(label), size, {0.5f, 1}, position);
}

// An unset field, an empty one and text that does not parse all give the fallback. A number that
// parses is returned as typed, with no range check here.
int NumberIn(const engine::Ref<ui::InputField>& field, int fallback) {
  const std::optional<int> typed = field ? ParseInvariantInt(field->text()) : std::nullopt;
  return typed.value_or(fallback);
}

// A negative level count leaves the levels out, for checks that build none. So (1, -1) gives "1
// finding (see the log)" and (0, 3) gives "0 findings in 3 levels built"; the pointer to the log
// appears only when there is something to find there.
std::string FindingsLine(size_t findings, int levels) {
  std::string line = std::to_string(findings) + (findings == 1 ? " finding" : " findings");
  if (levels >= 0) line += " in " + std::to_string(levels) + " levels built";
  return line + (findings ? " (see the log)" : "");
}

// The order matters: widgets first, then the tools that refer to them, then the panel that refers
// to both, and the click handlers last. Clicks are wired here in code, apart from those that
// AssetbundleTest binds for itself and the score controls handed to PVPTest.
void BuildDevToolsScene(engine::Engine& e) {
  e.CreateObject("Main Camera");
  Object* canvas = ui::CreateCanvas(e, "DevToolsUI", ui::RenderMode::kScreenSpaceCamera, "Default", 0);
  ui::AddImage(*ui::CreateStretched(*canvas, "Backdrop"), "panel_dark");
  Label(*canvas, "Title", "Developer tools", {360, 90}, {-350, -70}, 46);
  ui::Button* accounts = Button(*canvas, "AccountsBtn", "Accounts", "button_purple", {-80, -70}, {220, 90});
  ui::Button* quests = Button(*canvas, "QuestsBtn", "Quests", "button_blue", {150, -70}, {220, 90});
  ui::Button* back = Button(*canvas, "BackBtn", "Back", "button_grey", {380, -70}, {220, 90});

  // The level files.
  Label(*canvas, "LevelsCaption", "Level files (LevelsTest)", {1000, 60}, {0, -170});
  // Positions are the controls' centres, which leaves a gap of 10 between neighbours in this row:
  // "from" spans -500 to -330 and "to" spans -320 to -150. Changing one width means moving the
  // controls beside it.
  ui::InputField* from = Field(*canvas, "FromLevel", "from", {170, 84}, {-415, -250}, true);
  ui::InputField* to = Field(*canvas, "ToLevel", "to", {170, 84}, {-235, -250}, true);
  ui::Button* files = Button(*canvas, "CheckFilesBtn", "Files", "button_green", {-30, -250}, {200, 84});
  ui::Button* placement = Button(*canvas, "PlacementBtn", "Placement", "button_blue", {190, -250}, {220, 84});
  ui::Button* lock = Button(*canvas, "LockBtn", "Lock", "button_purple", {400, -250}, {180, 84});
  ui::Text* levelStatus = Label(*canvas, "LevelStatus", "", {1000, 60}, {0, -330}, 32);

  // The two sheets.
  Label(*canvas, "TypesCaption", "Level types sheet", {1000, 60}, {0, -420});
  ui::InputField* typeDoc = Field(*canvas, "TypeDoc", "document id", {560, 84}, {-230, -500});
  ui::InputField* typeSheet = Field(*canvas, "TypeSheet", "sheet", {180, 84}, {170, -500}, true);
  ui::Button* types = Button(*canvas, "LoadTypesBtn", "Load", "button_green", {395, -500}, {190, 84});
  ui::Text* typeStatus = Label(*canvas, "TypeStatus", "", {1000, 60}, {0, -580}, 32);
  Label(*canvas, "RewardsCaption", "Campaign rewards sheet", {1000, 60}, {0, -670});
  ui::InputField* rewardDoc = Field(*canvas, "RewardDoc", "document id", {560, 84}, {-230, -750});
  ui::InputField* rewardSheet = Field(*canvas, "RewardSheet", "sheet", {180, 84}, {170, -750}, true);
  ui::Button* rewards = Button(*canvas, "ImportRewardsBtn", "Import", "button_green", {395, -750}, {190, 84});
  ui::Text* rewardStatus = Label(*canvas, "RewardStatus", "", {1000, 60}, {0, -830}, 32);

  // The content packs: the first pack's contents on the left, what was
  // loaded on the right.
  Label(*canvas, "PacksCaption", "Content packs", {1000, 60}, {0, -920});
  ui::InputField* content = Field(*canvas, "ContentName", "content name", {500, 84}, {-250, -1000});
  ui::Button* object = Button(*canvas, "ObjectBtn", "Object", "button_blue", {135, -1000});
  ui::Button* picture = Button(*canvas, "PictureBtn", "Picture", "button_blue", {375, -1000});
  ui::Button* clear = Button(*canvas, "ClearBtn", "Clear", "button_orange", {-375, -1095});
  ui::Button* clearDownload = Button(*canvas, "ClearDownloadBtn", "Delete files", "button_red", {-125, -1095});
  ui::Button* clearCache = Button(*canvas, "ClearCacheBtn", "Unload", "button_orange", {125, -1095});
  ui::Button* convert = Button(*canvas, "ConvertBtn", "Re-pack", "button_purple", {375, -1095});
  ui::Text* preview = Label(*canvas, "Preview", "", {480, 560}, {-250, -1460}, 28, ui::TextAnchor::kUpperLeft);
  Object* loaded = ui::CreateUiObject(*canvas, "Loaded", {0.5f, 1}, {480, 560}, {250, -1460});
  Object* imgObject = ui::CreateUiObject(*loaded, "Img", {0.5f, 0.5f}, {100, 100});
  ui::Image* img = ui::AddImage(*imgObject, "panel", kWhite, ui::Image::Type::kSimple);
  // The picture starts hidden, so its placeholder sprite is not drawn before the Picture button is
  // used.
  imgObject->SetActive(false);

  // The duel configuration and the level-file writer.
  ui::Button* duel = Button(*canvas, "DuelConfigBtn", "Duel config", "button_blue", {-300, -1800}, {300, 84});
  ui::Button* testLine = Button(*canvas, "ShowTestBtn", "Test line", "button_grey", {0, -1800}, {260, 84});
  ui::Button* json = Button(*canvas, "LevelJsonBtn", "Level JSON", "button_green", {300, -1800}, {300, 84});
  // The duel score set by hand, posted, then the duel lobby.
  ui::InputField* duelScore = Field(*canvas, "DuelScoreField", "duel score", {260, 64}, {-300, -1885}, true);
  ui::Button* setDuelScore = Button(*canvas, "SetDuelScoreBtn", "Set score", "button_orange", {0, -1885}, {260, 64});
  ui::Text* nowDuelScore = Label(*canvas, "DuelScore", "", {300, 64}, {300, -1885}, 32);
  canvas->AddComponentWith<PVPTest>([&](PVPTest& p) {
    p.setScoreButton = setDuelScore->RefAs<ui::Button>();
    p.setScoreField = duelScore->RefAs<ui::InputField>();
    p.nowScore = nowDuelScore->RefAs<ui::Text>();
  });

  // These refs must be set before AssetbundleTest::OnStarted runs, because it binds the four
  // buttons and fills the preview there, once, and skips whatever is unset.
  auto* packs = canvas->AddComponentWith<AssetbundleTest>([&](AssetbundleTest& p) {
    p.field = content->RefAs<ui::InputField>();
    p.preview = preview->RefAs<ui::Text>();
    p.confirm = object->RefAs<ui::Button>();
    p.clear = clear->RefAs<ui::Button>();
    p.clearDownload = clearDownload->RefAs<ui::Button>();
    p.clearCache = clearCache->RefAs<ui::Button>();
    p.parent = loaded->ref();
    p.img = img->RefAs<ui::Image>();
  });
  // The sheet tools get no input fields of their own. The panel copies the typed ids into them
  // just before each load.
  auto* typeLevel = canvas->AddComponent<GetTypeLevel>();
  auto* dataPiece = canvas->AddComponent<GetDataPiece>();
  auto* createLevel = canvas->AddComponent<CreateLevelTool>();
  auto* pvpConfig = canvas->AddComponent<ShowPvPConfig>();
  auto* panel = canvas->AddComponentWith<DevToolsPanel>([&](DevToolsPanel& p) {
    p.fromLevel = from->RefAs<ui::InputField>();
    p.toLevel = to->RefAs<ui::InputField>();
    p.levelStatus = levelStatus->RefAs<ui::Text>();
    p.typeDoc = typeDoc->RefAs<ui::InputField>();
    p.typeSheet = typeSheet->RefAs<ui::InputField>();
    p.typeStatus = typeStatus->RefAs<ui::Text>();
    p.rewardDoc = rewardDoc->RefAs<ui::InputField>();
    p.rewardSheet = rewardSheet->RefAs<ui::InputField>();
    p.rewardStatus = rewardStatus->RefAs<ui::Text>();
    p.typeLevel = typeLevel->RefAs<GetTypeLevel>();
    p.dataPiece = dataPiece->RefAs<GetDataPiece>();
    p.createLevel = createLevel->RefAs<CreateLevelTool>();
    p.pvpConfig = pvpConfig->RefAs<ShowPvPConfig>();
  });
  const engine::Ref<DevToolsPanel> self = panel->RefAs<DevToolsPanel>();
  // The outer lambda borrows self, but each listener captures its own copy, so it stays valid
  // after this function returns. The raw panel pointer is used only while wiring; at click time
  // the Ref is asked again and a vanished panel is ignored.
  const auto on = [&self, panel](ui::Button* button, void (DevToolsPanel::*action)()) {
    panel->Keep(button->onClick.AddPersistentListener([self, action] {
      if (DevToolsPanel* p = self.get()) (p->*action)();
    }));
  };
  on(back, &DevToolsPanel::Back);
  // The two scene switches need nothing from the panel, so they capture nothing and ask for the
  // current engine when clicked.
  panel->Keep(quests->onClick.AddPersistentListener([] { engine::Engine::Current().scenes().LoadScene(kQuestTestScene); }));
  panel->Keep(
      accounts->onClick.AddPersistentListener([] { engine::Engine::Current().scenes().LoadScene(kLoginCloneScene); }));
  on(files, &DevToolsPanel::CheckFiles);
  on(placement, &DevToolsPanel::RunPlacement);
  on(lock, &DevToolsPanel::RunLock);
  on(types, &DevToolsPanel::LoadLevelTypes);
  on(rewards, &DevToolsPanel::ImportRewards);
  on(duel, &DevToolsPanel::LogDuelConfig);
  const engine::Ref<AssetbundleTest> packsRef = packs->RefAs<AssetbundleTest>();
  // Picture and Re-pack are wired here because AssetbundleTest binds neither. The image object is
  // activated first, since it was built inactive and a sprite set on it would otherwise stay
  // unseen.
  panel->Keep(picture->onClick.AddPersistentListener([packsRef, shown = imgObject->ref()] {
    if (engine::Object* image = shown.get()) image->SetActive(true);
    if (AssetbundleTest* p = packsRef.get()) p->TestImg();
  }));
  panel->Keep(convert->onClick.AddPersistentListener([packsRef] {
    if (AssetbundleTest* p = packsRef.get()) p->Convert();
  }));
  const engine::Ref<ShowPvPConfig> pvpRef = pvpConfig->RefAs<ShowPvPConfig>();
  panel->Keep(testLine->onClick.AddPersistentListener([pvpRef] {
    if (const ShowPvPConfig* p = pvpRef.get()) p->ShowTest();
  }));
  const engine::Ref<CreateLevelTool> createRef = createLevel->RefAs<CreateLevelTool>();
  panel->Keep(json->onClick.AddPersistentListener([createRef] {
    if (const CreateLevelTool* p = createRef.get()) p->Create();
  }));
}

}  // namespace

// A text that is unset or gone is skipped, so callers can report without checking the ref
// themselves.
void DevToolsPanel::SetStatus(const engine::Ref<ui::Text>& text, std::string line) {
  if (ui::Text* t = text.get()) t->text = std::move(line);
}

// Runs the static passes inside the click. The typed "from" and "to" are not handed over; they
// apply to the play-throughs only.
void DevToolsPanel::CheckFiles() {
  engine::Resources& resources = engine().resources();
  LevelFiles files;
  files.folder = levelFolder;
  // A file that cannot be loaded answers nullopt and not an empty string, so the passes can tell a
  // missing level from an empty one. The folder is copied into the reader, while resources is
  // borrowed from the engine.
  files.read = [&resources, folder = levelFolder](int n) -> std::optional<std::string> {
    const std::string* text = resources.LoadText(folder + "/Level_" + std::to_string(n));
    if (!text) return std::nullopt;
    return *text;
  };
  SetStatus(levelStatus, "Files: " + FindingsLine(RunStaticPasses(files).size(), -1));
}

void DevToolsPanel::RunPlacement() { PlayThrough(true); }
void DevToolsPanel::RunLock() { PlayThrough(false); }

// Hands one range to the validator and waits for its report, so the status changes only after the
// whole run. The validator gets the resources folder and registerGame instead of this engine
// itself.
void DevToolsPanel::PlayThrough(bool placement) {
  ValidatorRun run;
  run.resourcesDir = engine().resources().folder();
  run.levelFolder = levelFolder;
  run.registerGame = Links(engine()).registerGame;
  // "from" is read first because it is the fallback for "to". With both fields empty the range is
  // 1..1; with "from" 12 and "to" empty it is 12..12, a single level.
  const int from = NumberIn(fromLevel, 1);
  run.ranges.push_back(
      {placement ? devtools::PlayThrough::kPlacement : devtools::PlayThrough::kLock, from, NumberIn(toLevel, from)});
  const ValidatorReport report = RunPlayThroughs(run);
  std::string line =
      std::string(placement ? "Placement: " : "Lock: ") + FindingsLine(report.findings.size(), report.levelsBuilt);
  // An error is appended and does not replace the counts, so the findings made before it stay
  // visible.
  if (!report.error.empty()) line += "; " + report.error;
  SetStatus(levelStatus, std::move(line));
}

// The ids are copied at each press, so an edit made during a load counts only from the next press.
// The sheet id stays text here, whereas ImportRewards needs it as a number.
void DevToolsPanel::LoadLevelTypes() {
  GetTypeLevel* scanner = typeLevel.get();
  if (!scanner) return;
  scanner->docID = typeDoc ? typeDoc->text() : std::string();
  scanner->sheetID = typeSheet ? typeSheet->text() : std::string();
  scanner->LoadData(scanner->docID);
  typesPending_ = true;
  SetStatus(typeStatus, "Loading...");
}

void DevToolsPanel::ImportRewards() {
  GetDataPiece* importer = dataPiece.get();
  if (!importer) return;
  importer->docID = rewardDoc ? rewardDoc->text() : std::string();
  // An empty or unreadable sheet field selects sheet 0.
  importer->sheetID = NumberIn(rewardSheet, 0);
  importer->TakeData();
  rewardsPending_ = true;
  SetStatus(rewardStatus, "Loading...");
}

// loading() is also false when no load was ever asked for, so the pending flag is what marks a
// result as due. It is cleared before reporting, so each load is reported once and not on every
// later frame. The two sheets are checked independently and may both finish in the same frame.
void DevToolsPanel::OnFrame() {
  if (typesPending_ && typeLevel && !typeLevel->loading()) {
    typesPending_ = false;
    const GetTypeLevel& scanner = *typeLevel;
    // A failed load shows its error alone; the table is logged and its rows counted only when
    // lastError is empty.
    if (!scanner.lastError.empty()) {
      SetStatus(typeStatus, scanner.lastError);
    } else {
      engine::Log::Info("GetTypeLevel: " + scanner.lsLevelType.ToJson());
      SetStatus(typeStatus, std::to_string(scanner.lsScanLevels.size()) + " rows sorted (see the log)");
    }
  }
  if (rewardsPending_ && dataPiece && !dataPiece->loading()) {
    rewardsPending_ = false;
    const GetDataPiece& importer = *dataPiece;
    if (!importer.lastError.empty()) {
      SetStatus(rewardStatus, importer.lastError);
    } else {
      engine::Log::Info("GetDataPiece: " + importer.ToTableJson());
      SetStatus(rewardStatus, std::to_string(importer.lsRewardInCampain.size()) + " rows imported (see the log)");
    }
  }
}

void DevToolsPanel::LogDuelConfig() {
  ShowPvPConfig* viewer = pvpConfig.get();
  if (!viewer) return;
  // Without a controller the viewer keeps the configuration it already holds and shows that one.
  if (const pvp::PvPConfigController* duels = pvp::PvPConfigController::Instance()) {
    viewer->pvPConfigFireBase = duels->pvpConfigFireBase;
  }
  viewer->TestShowPvPConfigFireBase();
}

void DevToolsPanel::Back() { engine().scenes().LoadScene("GamePlay"); }

// The links are stored before the scene is registered, so they are in place whenever the scene is
// built. Only the builder is registered here; the widgets come into being when the scene is
// loaded.
void RegisterDevTools(engine::Engine& engine, DevToolsLinks links) {
  Links(engine) = std::move(links);
  engine.scenes().Register(kSceneName, BuildDevToolsScene);
  RegisterQuestTest(engine);
  RegisterLoginClone(engine);
  // The hook takes no argument, so it asks for the current engine when it is called and does not
  // hold on to the one registered here.
  puzzle::ScreenEntries().openDevTools = [] { engine::Engine::Current().scenes().LoadScene(kSceneName); };
}

#else

// Keeps the same signature, so callers need no condition of their own. The links are dropped, and
// neither a scene nor the openDevTools hook is set.
void RegisterDevTools(engine::Engine&, DevToolsLinks) {}

#endif

}  // namespace devtools
