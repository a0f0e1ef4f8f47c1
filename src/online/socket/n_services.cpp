/*
 * Counts an account as linked when its id in the current profile is not empty, reading the profile
 * afresh on each call. LoginSequence passes on the socket client's login stream, which does its
 * work when subscribed.
 */
#include "online/socket/n_services.h"

#include "online/n_socket.h"

namespace online {

bool NServices::IsVerified() { return IsFBLinked() || IsGoogleLinked() || IsGameCenterLinked() || IsAppleLinked(); }

bool NServices::IsFBLinked() { return !NSocket::CurrentUserPlayfabProfile().FacebookId.empty(); }

bool NServices::IsGoogleLinked() { return !NSocket::CurrentUserPlayfabProfile().GoogleId.empty(); }

bool NServices::IsGameCenterLinked() { return !NSocket::CurrentUserPlayfabProfile().GameCenterId.empty(); }

bool NServices::IsAppleLinked() { return !NSocket::CurrentUserPlayfabProfile().AppleId.empty(); }

NStream<engine::Unit> NServices::LoginSequence(bool showLoading) {
  return NSocket::Instance().SendLoginRequest(showLoading);
}

}  // namespace online
