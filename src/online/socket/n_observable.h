#pragma once

#include "online/profile_model.h"
#include "online/socket/messages.h"
#include "online/socket/n_stream.h"
#include "platform/engine/reactive/reactive.h"

namespace online {

// The socket client's announcements, one set per engine.
class NObservable {
 public:
  explicit NObservable(engine::Engine&) {}
  static NObservable& Of(engine::Engine& engine) { return engine.Extension<NObservable>(); }
  static NObservable& Current() { return Of(engine::Engine::Current()); }

  // Every socket login.
  engine::Subject<ProfileModel> NLoginObservable;
  // Nothing fires it.
  engine::Subject<engine::Unit> NConfigReload;
  // Every socket disconnect.
  engine::Subject<engine::Unit> Disconnect;
  // No event reaches it.
  engine::Subject<engine::OrderedJson> ServerData;
  // Nothing sets it.
  engine::ReactiveValue<bool> LoginSuccess{false};
  // Every push "ON_USER_LOGIN".
  engine::Subject<online::OnUserLogin> OnUserLogin;

  // One unit at once when logged in; otherwise one per later login.
  void LoginSubject(std::function<void()> onLogin, engine::SubscriptionBag& bag);
  // One unit once LoginSuccess is (or becomes) true.
  void LoginAndDataSuccessSubject(std::function<void()> onSuccess, engine::SubscriptionBag& bag);
};

}  // namespace online
