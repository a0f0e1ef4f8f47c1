#pragma once

#include <functional>

namespace engine {
class Engine;
}

namespace device {

// The platform's sign-in of the local user (the game account of the
// device's store), as a phone offers it to games. On this machine it is a
// stand-in whose answer is a setting: signed in unless set otherwise.
//
// One per engine; main thread only. Every answer comes on the main thread
// on a later frame.
class LocalUser {
 public:
  explicit LocalUser(engine::Engine& engine) : engine_(engine) {}

  static LocalUser& Of(engine::Engine& engine);

  // Asks the platform to sign the local user in; `done` (when given) hears
  // whether it did.
  void Authenticate(std::function<void(bool signedIn)> done);

  bool authenticated() const { return authenticated_; }
  // How many sign-ins were asked for.
  int requests() const { return requests_; }
  // What the next sign-ins answer.
  void SetAnswer(bool signsIn) { answer_ = signsIn; }

 private:
  engine::Engine& engine_;
  bool answer_ = true;
  bool authenticated_ = false;
  int requests_ = 0;
};

}  // namespace device
