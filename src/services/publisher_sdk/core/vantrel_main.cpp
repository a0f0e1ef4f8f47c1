/*
 * Starts the SDK in two stages. Init, on the main thread, resolves the paths, brings up the host
 * component and makes the modules, then queues RunModules on a worker. RunModules walks the
 * modules by priority and has StartModule run each one, on the worker itself or as a step on the
 * main thread that it waits for. Module errors are logged and the next module follows.
 */
#include "services/publisher_sdk/core/vantrel_main.h"

#include <chrono>

#include "services/publisher_sdk/core/vantrel_host.h"
#include "services/publisher_sdk/core/vantrel_host_utils.h"
#include "services/publisher_sdk/core/vantrel_log_utils.h"
#include "services/publisher_sdk/threads/vantrel_thread_utils.h"
#include "services/publisher_sdk/vantrel_sdk.h"

namespace publisher_sdk {

void VantrelMain::Init(engine::Engine& engine) { VantrelSdk::Of(engine).main().Init(); }

void VantrelMain::Init() { Init(Registry()); }

std::optional<std::thread::id> VantrelMain::MainThreadId() const {
  std::lock_guard lock(mutex_);
  return mainThreadId_;
}

void VantrelMain::Init(const std::vector<ModuleClass>& registry) {
  if (InitStarted()) return;
  const VantrelLogUtils& log = sdk_.log();
  try {
    log.Info("Sdk Initialize Started", kCoreColor);
    {
      std::lock_guard lock(mutex_);
      mainThreadId_ = std::this_thread::get_id();
    }
    initComplete_.store(false, std::memory_order_release);
    // The constructors below already read the store, which loads its file
    // on first use: the data folder must be known before them.
    sdk_.ResolvePaths();
    VantrelHostUtils::Instance(sdk_.engine());

    // Drops what an earlier Init made before it failed; initStarted_ stays false in that case, so
    // Init can be called again.
    priorityToInstances_.clear();
    for (const ModuleClass& moduleClass : registry) {
      try {
        std::unique_ptr<IVantrelInit> instance = moduleClass.create(sdk_);
        // A null instance becomes an exception, so it is logged and skipped like a constructor
        // that throws.
        if (!instance) throw std::runtime_error(moduleClass.fullName + " cannot be created");
        const int priority = instance->GetPriority();
        // The map keeps its keys sorted, so priorities 30, -1 and 0 start as -1, 0, 30.
        priorityToInstances_[priority].push_back(Module{moduleClass.fullName, std::move(instance)});
      } catch (...) {
        log.Error(std::current_exception(), kCoreColor);
      }
    }

    log.Info("Vantrel Main start initializing", kCoreColor);
    sdk_.threads().Execute([this] { RunModules(); });
    initStarted_.store(true, std::memory_order_release);
  } catch (...) {
    log.Error(std::current_exception(), kCoreColor);
  }
}

void VantrelMain::StartModule(const Module& module) {
  const VantrelLogUtils& log = sdk_.log();
  IVantrelInit& instance = *module.instance;
  if (!instance.InitInMainThread()) {
    instance.Init();
    log.Info(module.fullName + " init complete", kCoreColor);
    return;
  }
  // The instance belongs to priorityToInstances_ and the name is copied, so the step does not
  // depend on this call's frame if the wait is given up.
  auto step = sdk_.threads().MainThread([&instance, &log, name = module.fullName] {
    instance.Init();
    log.Info(name + " init complete", kCoreColor);
  });
  // The step reports at once; the bound only lets a quit end the wait.
  while (!step->IsDone()) {
    if (!sdk_.host().ApplicationRunning()) {
      throw std::runtime_error("The app quit before " + module.fullName + " started");
    }
    step->WaitDone(std::chrono::milliseconds(100));
  }
  // Brings an error from the main thread over to the worker, where RunModules logs it.
  if (std::exception_ptr thrown = step->Exception()) std::rethrow_exception(thrown);
}

void VantrelMain::RunModules() {
  for (const auto& [priority, modules] : priorityToInstances_) {
    for (const Module& module : modules) {
      if (!sdk_.host().ApplicationRunning()) return;
      try {
        StartModule(module);
      } catch (...) {
        sdk_.log().Error(std::current_exception(), kCoreColor);
      }
    }
  }
  sdk_.log().Info("Initialize complete", kCoreColor);
  // Set before Notify, so whoever it wakes already sees InitComplete.
  initComplete_.store(true, std::memory_order_release);
  sdk_.changes().Notify();
}

}  // namespace publisher_sdk
