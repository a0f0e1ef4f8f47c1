#pragma once

namespace online {

// The client of the game's socket server. Only its online test and the
// Google sign-in are on the player's path; the rest of the client stays
// dormant.
class NSocket {
 public:
  NSocket() = delete;

  // The device reports any network reachability (mobile data or a local
  // network); no host is contacted and nothing is cached.
  static bool IntenetAvaiable();
  // Asks the platform to sign the local user in (the Google button); the
  // outcome is not awaited.
  static void LoginGoogle();
};

}  // namespace online
