/*
 * Both helpers test their condition first and touch the bag only when it does not hold yet, so a
 * caller served at once is not told of later logins or changes.
 */
#include "online/socket/n_observable.h"

#include "online/n_socket.h"

namespace online {

void NObservable::LoginSubject(std::function<void()> onLogin, engine::SubscriptionBag& bag) {
  if (NSocket::IsLogined()) {
    onLogin();
    return;
  }
  bag.Add(NLoginObservable.Subscribe([onLogin](const ProfileModel&) { onLogin(); }));
}

void NObservable::LoginAndDataSuccessSubject(std::function<void()> onSuccess, engine::SubscriptionBag& bag) {
  if (LoginSuccess.value()) {
    onSuccess();
    return;
  }
  // Held by pointer so that copies of the handler share one flag.
  auto done = std::make_shared<bool>(false);
  bag.Add(LoginSuccess.SubscribeChanges([onSuccess, done](const bool& value) {
    if (!value || *done) return;
    *done = true;
    onSuccess();
  }));
}

}  // namespace online
