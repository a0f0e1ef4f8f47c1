#pragma once

#include <vector>

#include "platform/cloud/core/backend_core.h"
#include "platform/cloud/core/cloud_types.h"

namespace cloud {

// The people the social network stand-in offers when its backend has none
// yet: the embedded backend of a run without a server, and perchline-server.
inline const std::vector<SocialIdentity>& StandInSocialIdentities() {
  static const std::vector<SocialIdentity> people = {
      {"100001", "Robin Local", "https://pictures.perchline.example/Perchline/avatar/Avatar1.png"},
      {"100002", "Wren Local", "https://pictures.perchline.example/Perchline/avatar/Avatar2.png"},
      {"100003", "Finch Local", "https://pictures.perchline.example/Perchline/avatar/Avatar3.png"},
  };
  return people;
}

// Adds them to a backend that has no people; false when it cannot be written.
inline bool SeedStandInSocialIdentities(BackendCore& core) {
  if (!core.SocialIdentities().empty()) return true;
  for (const SocialIdentity& who : StandInSocialIdentities()) {
    if (!core.AddSocialIdentity(who)) return false;
  }
  return true;
}

}  // namespace cloud
