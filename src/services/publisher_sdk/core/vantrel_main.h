#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine {
class Engine;
}

namespace publisher_sdk {

class VantrelSdk;

// A start-up module of the SDK.
class IVantrelInit {
 public:
  virtual ~IVantrelInit() = default;
  // Starts the module.
  virtual void Init() = 0;
  // Lower starts earlier.
  virtual int GetPriority() = 0;
  // True: Init runs on the main thread, else on a worker.
  virtual bool InitInMainThread() = 0;
};

// One module class of the registry: its full name (for the log) and how to
// make it. Making one may throw (a module that cannot be made is skipped).
struct ModuleClass {
  std::string fullName;
  std::function<std::unique_ptr<IVantrelInit>(VantrelSdk&)> create;
};

// The SDK's start-up. Init makes every module on the main thread (their
// constructors may use the store and the host), then one worker starts them
// one after another in rising priority (equal priorities in registry
// order), handing those that ask for it to the main thread and waiting for
// each. A module that throws is logged and skipped; "Initialize complete"
// and InitComplete follow the last module in any case.
class VantrelMain {
 public:
  explicit VantrelMain(VantrelSdk& sdk) : sdk_(sdk) {}

  // The game's entry: starts the SDK of `engine` with the fixed registry.
  // Main thread; does nothing once it has run.
  static void Init(engine::Engine& engine);
  void Init();
  // The same with another list of modules (tests).
  void Init(const std::vector<ModuleClass>& registry);

  // The modules of the system, in the order of their table.
  static std::vector<ModuleClass> Registry();

  bool InitStarted() const { return initStarted_.load(std::memory_order_acquire); }
  bool InitComplete() const { return initComplete_.load(std::memory_order_acquire); }
  std::optional<std::thread::id> MainThreadId() const;

  struct Module {
    std::string fullName;
    std::unique_ptr<IVantrelInit> instance;
  };
  // The modules made by Init, by rising priority, each list in making order.
  // Read it once InitComplete holds.
  const std::map<int, std::vector<Module>>& PriorityToInstances() const { return priorityToInstances_; }

 private:
  void RunModules();
  void StartModule(const Module& module);

  VantrelSdk& sdk_;
  std::atomic<bool> initStarted_{false};
  std::atomic<bool> initComplete_{false};
  mutable std::mutex mutex_;
  std::optional<std::thread::id> mainThreadId_;
  // Made on the main thread before the worker's run is queued, then only
  // read by that run.
  std::map<int, std::vector<Module>> priorityToInstances_;
};

}  // namespace publisher_sdk
