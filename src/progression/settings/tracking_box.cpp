/*
 * Wires the yes and no buttons of a popup when it is first loaded, and sends both answers through
 * one method that stores the answer, runs the close action and closes the box, in that order.
 */
#include "progression/settings/tracking_box.h"

#include "platform/ui/selectable.h"
#include "shell/popups/path_templates.h"
#include "shell/profile/use_profile.h"

namespace progression {

TrackingBox* TrackingBox::instance() { return shell::BoxInstance<TrackingBox>::Get(); }

TrackingBox* TrackingBox::Setup(bool /*isSaveBox*/, std::function<void()> /*actionOpenBoxSave*/) {
  bool made = false;
  TrackingBox* box = shell::BoxInstance<TrackingBox>::LoadOnce(shell::PathTemplates::TRACKING_BOX, made);
  // A box that was loaded earlier already has its listeners; adding them again would make one tap
  // answer twice.
  if (box && made) {
    auto self = box->RefAs<TrackingBox>();
    if (ui::Button* yes = box->yesTrackingBtn.get()) {
      box->Keep(yes->onClick.AddListener([self] {
        if (TrackingBox* live = self.get()) live->OnClickYesTracking();
      }));
    }
    if (ui::Button* no = box->noTrackingBtn.get()) {
      box->Keep(no->onClick.AddListener([self] {
        if (TrackingBox* live = self.get()) live->OnClickNoTracking();
      }));
    }
  }
  return box;
}

void TrackingBox::Answer(bool accepted) {
  shell::UseProfile::Current().SetTrackingAnswer(accepted);
  // Calling an empty std::function throws, so the action is tested first.
  if (actionCloseBox) actionCloseBox();
  Close();
}

}  // namespace progression
