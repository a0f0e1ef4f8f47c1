#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/core/component.h"
#include "platform/engine/core/handle.h"
#include "platform/engine/timing/routine.h"

namespace device {
class Ping;
}
namespace ui {
class Text;
}

namespace online {

// The debug overlay that pings a public resolver about twice a second and
// shows the time with the build's version code ("35 ms-A.V.-3"). One panel
// lives for the whole run: a second one destroys itself when made. The
// measurement stops when the device goes offline while a ping is awaited
// and starts again at the next socket login.
class PingPanel : public engine::Component {
 public:
  static constexpr std::string_view kDefaultTarget = "8.8.8.8";
  static constexpr int segment_id = -3;

  // ---- designer values ----
  engine::Ref<ui::Text> infoText;
  // Laid out by the designer; the panel does not write it.
  engine::Ref<ui::Text> infoText_2;
  // The resolver pinged: a setting of the panel.
  std::string target = std::string(kDefaultTarget);

  // The live panel of the current engine, or nullptr.
  static PingPanel* instance();
  // The last measured time in milliseconds of the current engine: -1 while
  // a ping is awaited, 0 before any measurement.
  static int PingMs();
  static void SetPingMs(int milliseconds);

  bool measuring() const { return routine_.running(); }

 protected:
  void OnCreated() override;
  void OnStarted() override;
  void OnRemoved() override;

 private:
  engine::Routine Measure();
  void Restart();
  std::string Label(int milliseconds) const;

  int _version = 0;
  std::string _osName;
  std::shared_ptr<device::Ping> newPing;
  engine::RoutineHandle routine_;
  bool duplicate_ = false;
};

}  // namespace online
