#pragma once

#include <any>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/core/handle.h"

namespace shell {

// The application root's services that belong to subsystems above the shell
// (the ads, the login, the cloud-save records, the tutorials, ...). The shell
// never names their classes: the loading scene installs each under its own
// type, and the subsystem that owns the type asks for it by that type:
//
//   root.services.Install(ads->RefAs<ads_analytics::AdmobAds>());
//   root.services.Install(std::make_shared<online::PlayerData>());
//   ads_analytics::AdmobAds* ads = root->services.Find<ads_analytics::AdmobAds>();
//
// A component is held by handle, so it reads as nullptr once it is gone; a
// record is kept for as long as the root. Installing a type again replaces
// it. Main thread only, like the root.
class RootServices {
 public:
  template <typename T>
  void Install(engine::Ref<T> component) {
    entries_[typeid(T)] = std::move(component);
  }
  template <typename T>
  void Install(std::shared_ptr<T> record) {
    entries_[typeid(T)] = std::move(record);
  }

  // The service installed under T, or nullptr.
  template <typename T>
  T* Find() const {
    const std::any* entry = EntryOf<T>();
    if (!entry) return nullptr;
    if (const auto* component = std::any_cast<engine::Ref<T>>(entry)) return component->get();
    if (const auto* record = std::any_cast<std::shared_ptr<T>>(entry)) return record->get();
    return nullptr;
  }
  // The record installed under T, shared; nullptr when there is none (or T
  // was installed as a component).
  template <typename T>
  std::shared_ptr<T> Shared() const {
    const std::any* entry = EntryOf<T>();
    const auto* record = entry ? std::any_cast<std::shared_ptr<T>>(entry) : nullptr;
    return record ? *record : nullptr;
  }

 private:
  template <typename T>
  const std::any* EntryOf() const {
    auto found = entries_.find(typeid(T));
    return found == entries_.end() ? nullptr : &found->second;
  }

  std::unordered_map<std::type_index, std::any> entries_;
};

}  // namespace shell
