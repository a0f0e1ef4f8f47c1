#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/core/component.h"
#include "platform/engine/core/object.h"

namespace engine::testing {

// Writes "<tag>.<Hook>" into a shared log for every hook; optional actions
// run inside a hook, to test structural changes made from hooks.
class Recorder : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::string tag;
  std::function<void(Recorder&)> onCreated, onShown, onStarted, onFrame, onHidden, onRemoved;

  void Note(const char* hook) {
    if (log) log->push_back(tag + "." + hook);
  }

 protected:
  void OnCreated() override { Note("Created"); if (onCreated) onCreated(*this); }
  void OnShown() override { Note("Shown"); if (onShown) onShown(*this); }
  void OnStarted() override { Note("Started"); if (onStarted) onStarted(*this); }
  void OnFrame() override { Note("Frame"); if (onFrame) onFrame(*this); }
  void OnHidden() override { Note("Hidden"); if (onHidden) onHidden(*this); }
  void OnRemoved() override { Note("Removed"); if (onRemoved) onRemoved(*this); }
  void OnAppPause(bool paused) override { Note(paused ? "Pause" : "Resume"); }
  void OnAppQuit() override { Note("Quit"); }
};

// Adds a recorder to `object` with `tag`, writing to `log`.
inline Recorder* Record(Object* object, std::vector<std::string>& log, std::string tag) {
  return object->AddComponentWith<Recorder>([&](Recorder& r) {
    r.log = &log;
    r.tag = std::move(tag);
  });
}

}  // namespace engine::testing
