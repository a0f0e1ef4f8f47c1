#pragma once

namespace shell {

// The start hook of the process: runs once, with the engine made and its
// device in place, before the first scene is loaded.
//
//   1. The message router, emptied at every scene unload.
//   2. The services: the remote values that an earlier run activated become
//      readable at once (not on the first install, which has none), then
//      GameServices (the connectivity poll and the platform start, whose
//      60 seconds count from here) and LocalizeService (the language).
class ApplicationStart {
 public:
  ApplicationStart() = delete;

  static void OnStartBeforeSceneLoad();
  static void RegisterSceneEvent();
  static void RegisterServices();

  // Takes the service's instance (made on first use), runs its Init and
  // returns it.
  template <typename T>
  static T& RegisterService() {
    T& service = T::Instance();
    service.Init();
    return service;
  }
};

}  // namespace shell
