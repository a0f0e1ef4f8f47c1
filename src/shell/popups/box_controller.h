#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/logging/log.h"
#include "platform/engine/core/object.h"
#include "platform/engine/reactive/reactive.h"

namespace shell {

class BaseBox;
class BaseScene;

// The popup stack: the shown boxes in the order shown, their draw order, the
// back key and the saved boxes. One lives for the whole run (the application
// root owns it; Instance makes one when there is none yet), and every scene
// load empties the stack, since the old scene's boxes are gone.
//
// Sorting: walking the stack from the bottom, each popup with a canvas draws
// at 20, 60, 100, ... (plane distance 5), whatever non-popup boxes lie between
// them; a non-popup box with a content panel is moved to the front of its
// siblings instead.
//
// Back key: it acts on the frame the key is released (the quit guard reacts
// to the press, a frame earlier, and so still sees the box this release will
// close): the top box's Close; with the stack empty the saved boxes reopen,
// or, when there are none, the scene's main screen hears of it. Nothing
// happens while either lock is set.
class BoxController : public engine::Component {
 public:
  static constexpr int BASE_INDEX_LAYER = 20;

  // The live stack, made on a persistent object when there is none.
  static BoxController& Instance();
  // The live stack, or nullptr.
  static BoxController* Live();

  // The current scene's main screen; looked up again when gone.
  engine::Ref<BaseScene> currentScene;
  // Back key ignored while a scene's own loading or tutorial runs.
  bool isLoadingShow = false;
  // Back key ignored while the waiting overlay or a blocking prompt is up.
  bool isLockEscape = false;

  // Pushes the box (taking any earlier entry of it off first) and re-sorts.
  void AddNewBackObj(BaseBox& box);
  // Takes this box's entry off the stack, wherever it is, and re-sorts.
  // Nothing when the box is not stacked.
  void Remove(BaseBox& box);
  // Bottom first.
  std::vector<BaseBox*> BoxStack() const;
  BaseBox* Top() const;
  bool IsEmptyStackBox() const { return BoxStack().empty(); }
  // Some stacked box has its own popup canvas.
  bool IsShowingPopup() const;

  virtual void ProcessBackBtn();
  virtual void OnPressEscapeStackEmpty();

  // Saved boxes: reopen actions by popup id, run in the order registered.
  void AddBoxSave(std::string popupId, std::function<void()> action);
  void RemoveBoxSave(std::string_view popupId);
  // Runs every registered action that is set; true when one ran.
  bool OpenBoxSave();

  // The box at `path` for a caller whose instance is `current`: when it is
  // live, onLoaded runs with it at once. Otherwise the waiting overlay covers
  // a load of the template that completes on a later frame; then the overlay
  // hides (freeing the back key), the template is instantiated and
  // onLoadedFirst and onLoaded run with the new box. A load that completes in
  // another scene than it began in is dropped.
  template <typename T>
  void GetBoxAsync(T* current, std::function<void(T*)> onLoadedFirst, std::function<void(T*)> onLoaded,
                   std::string path);

  // Logs every stacked box, bottom to top.
  void DebugStack() const;

 protected:
  void OnCreated() override;
  void OnFrame() override;
  void OnRemoved() override;

 private:
  void Resort();
  void Prune();
  void OnSceneLoaded();
  // The load behind GetBoxAsync; `done` gets the new top object.
  void LoadBoxAsync(std::string path, std::function<void(engine::Object*)> done);

  std::vector<engine::Ref<BaseBox>> boxStack_;
  std::vector<std::pair<std::string, std::function<void()>>> lstActionSaveBox_;
  engine::Subscription sceneLoaded_;
  engine::Subscription sceneUnloaded_;
  // Counts scene loads, so a load begun in one scene is not finished in the next.
  int sceneLoads_ = 0;
};

template <typename T>
void BoxController::GetBoxAsync(T* current, std::function<void(T*)> onLoadedFirst, std::function<void(T*)> onLoaded,
                                std::string path) {
  if (current && !current->removed() && !current->object().destroying()) {
    if (onLoaded) onLoaded(current);
    return;
  }
  LoadBoxAsync(path, [onLoadedFirst = std::move(onLoadedFirst), onLoaded = std::move(onLoaded),
                      path](engine::Object* top) {
    T* box = top->GetComponent<T>();
    if (!box) {
      engine::Log::Error(engine::Log::Line("The template \"", path, "\" has no box of the expected kind"));
      top->Destroy();
      return;
    }
    if (onLoadedFirst) onLoadedFirst(box);
    if (onLoaded) onLoaded(box);
  });
}

}  // namespace shell
