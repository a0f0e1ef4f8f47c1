#include "online/n_socket.h"

#include "platform/device/device.h"
#include "platform/device/local_user.h"
#include "platform/engine/core/engine.h"

namespace online {

bool NSocket::IntenetAvaiable() { return device::Device::Of(engine::Engine::Current()).isOnline(); }

void NSocket::LoginGoogle() { device::LocalUser::Of(engine::Engine::Current()).Authenticate(nullptr); }

}  // namespace online
