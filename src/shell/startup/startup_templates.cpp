/*
 * Builds the start-up's objects in code: the loading screen, the audio service and the
 * registration of the force-update popup. The loading screen is put together piece by piece on one
 * canvas, and a StartLoading on that canvas then gets references to the text and the fill image it
 * drives. The audio service follows the same pattern: its three sources are made first, then a
 * manager that points at them.
 */
#include "shell/startup/startup_templates.h"

#include "platform/engine/audio/audio.h"
#include "platform/engine/core/engine.h"
#include "platform/engine/core/object.h"
#include "platform/engine/scene/resources.h"
#include "platform/ui/builders.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/startup/force_update_box.h"
#include "shell/localization/localization.h"
#include "shell/localization/ui_localize.h"
#include "shell/startup/music_manager.h"
#include "shell/startup/start_loading.h"

namespace shell {
namespace {

using engine::Color;
using engine::Object;

constexpr Color kTitleInk = Color::Bytes(255, 255, 255);
constexpr Color kTitleRim = Color::Bytes(47, 86, 140);

// One width serves both axes, so 8 gives an effect distance of {8, 8}.
void AddRim(Object& object, Color color, float width) {
  object.AddComponentWith<ui::Outline>([&](ui::Outline& o) {
    o.effectColor = color;
    o.effectDistance = {width, width};
  });
}

engine::AudioSource* AddSource(Object& root, const char* name, engine::AudioKind group, bool loop) {
  Object* holder = root.engine().CreateObject(name, &root);
  return holder->AddComponentWith<engine::AudioSource>([&](engine::AudioSource& source) {
    source.group = group;
    source.loop = loop;
  });
}

}  // namespace

void RegisterStartupTemplates(engine::Engine& engine) {
  // Passes the builder function itself, not a finished box, under the path in kTemplate.
  engine.resources().RegisterTemplate(std::string(ForceUpdateBox::kTemplate), BuildForceUpdateBox);
}

Object* BuildLoadingScreen(engine::Engine& engine) {
  Object* canvas = ui::CreateCanvas(engine, "LoadingScreen", ui::RenderMode::kScreenSpaceOverlay, "Default", 0);
  Object* sky = ui::CreateStretched(*canvas, "Backdrop");
  ui::AddImage(*sky, "backdrop_sky", Color::White(), ui::Image::Type::kSimple);

  // The game's name, with a branch and three birds under it.
  Object* logo = ui::CreateUiObject(*canvas, "Logo", {0.5f, 0.5f}, {900, 220}, {0, 360});
  ui::AddText(*logo, "Perchline", 150, kTitleInk, ui::TextAnchor::kMiddleCenter, true);
  AddRim(*logo, kTitleRim, 8);
  Object* tagline = ui::CreateUiObject(*canvas, "Tagline", {0.5f, 0.5f}, {900, 80}, {0, 230});
  ui::AddText(*tagline, Localize("s_tagline"), 52, Color::Bytes(47, 86, 140), ui::TextAnchor::kMiddleCenter, false);
  // The key must stay equal to the one that fills the text above, or the component and the first
  // text would name different strings.
  tagline->AddComponentWith<UILocalize>([](UILocalize& l) { l.key = "s_tagline"; });
  Object* branch = ui::CreateUiObject(*canvas, "Branch", {0.5f, 0.5f}, {620, 60}, {0, 60});
  ui::AddImage(*branch, "branch", Color::White(), ui::Image::Type::kSliced);
  const Color birds[] = {Color::Bytes(240, 90, 80), Color::Bytes(255, 201, 60), Color::Bytes(90, 170, 240)};
  // The bound must match the number of colours in birds. x comes out as -160, 0 and 160 for i = 0,
  // 1 and 2, which at a width of 110 leaves 50 between neighbours.
  for (int i = 0; i < 3; ++i) {
    Object* bird = ui::CreateUiObject(*canvas, "Bird" + std::to_string(i), {0.5f, 0.5f}, {110, 110},
                                      {-160.0f + 160.0f * static_cast<float>(i), 130});
    ui::AddImage(*bird, "disc", birds[i], ui::Image::Type::kSimple);
  }

  // The bar and the text under it.
  Object* bar = ui::CreateUiObject(*canvas, "ProgressBar", {0.5f, 0.5f}, {760, 56}, {0, -520});
  ui::AddImage(*bar, "progress_bg", Color::White(), ui::Image::Type::kSliced);
  Object* fill = ui::CreateStretched(*bar, "Fill", 6);
  ui::Image* fillImage = ui::AddImage(*fill, "progress_fill", Color::White(), ui::Image::Type::kFilled);
  // The amount counts because the image is of type kFilled: the bar starts empty at 0 and grows
  // from the left edge to full at 1.
  fillImage->fillMethod = ui::Image::FillMethod::kHorizontal;
  fillImage->fillOrigin = ui::Image::kOriginLeft;
  fillImage->SetFillAmount(0);
  Object* label = ui::CreateUiObject(*canvas, "LoadingText", {0.5f, 0.5f}, {760, 90}, {0, -610});
  // The argument is the dots with their leading space, so the caption already reads as the first
  // step before StartLoading changes it.
  ui::Text* text = ui::AddText(*label, LocalizeFormat(LocalizationKey::LOADING, " ."), 50, Color::White(),
                               ui::TextAnchor::kMiddleCenter, true);
  AddRim(*label, Color{0, 0, 0, 0.35f}, 3);

  // Added last, since the callback takes its references from text and fillImage, which must exist
  // by then.
  canvas->AddComponentWith<StartLoading>([&](StartLoading& loading) {
    loading.txtLoading = text->RefAs<ui::Text>();
    loading.progressBar = fillImage->RefAs<ui::Image>();
  });
  return canvas;
}

MusicManager* AddMusicManager(Object& root) {
  engine::Audio& audio = root.engine().audio();
  // Only the music source loops; the other two play in the kSfx group and stop at the end of a
  // clip.
  engine::AudioSource* music = AddSource(root, "MusicSource", engine::AudioKind::kMusic, true);
  engine::AudioSource* effect = AddSource(root, "EffectSource", engine::AudioKind::kSfx, false);
  engine::AudioSource* ui = AddSource(root, "SoundUISource", engine::AudioKind::kSfx, false);
  // The name is needed twice, as the key of the pair and inside MusicData; building both from one
  // argument keeps them equal. The gap is set per sound, from 0.08 for Fly to 1.5 for Idle.
  auto named = [&](NameMusic name, const char* clip, float gap) {
    return std::pair{name, MusicData{name, gap, 0, false, audio.Clip(clip)}};
  };
  return root.AddComponentWith<MusicManager>([&](MusicManager& manager) {
    manager.musicSource = music->RefAs<engine::AudioSource>();
    manager.effectSource = effect->RefAs<engine::AudioSource>();
    manager.soundUISource = ui->RefAs<engine::AudioSource>();
    manager.BGMusic = audio.Clip("bgMusic");
    manager.winMusic = audio.Clip("win");
    manager.clickSound = audio.Clip("click");
    // Clip names are separate from the enumerators and need not match them: PuchSound takes the
    // clip "punch".
    manager.clips = {
        named(NameMusic::Fly, "fly", 0.08f),        named(NameMusic::FlyOut, "flyOut", 0.1f),
        named(NameMusic::Idle, "idle", 1.5f),       named(NameMusic::Beep, "beep", 0.2f),
        named(NameMusic::Correct, "Correct", 0.3f), named(NameMusic::Wrong, "Wrong", 0.3f),
        named(NameMusic::Friction, "Friction", 0.3f), named(NameMusic::PuchSound, "punch", 0.2f),
    };
  });
}

}  // namespace shell
