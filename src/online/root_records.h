#pragma once

#include <memory>

namespace online {

class PlayerData;
class HomeDecorPlayerData;

// The two cloud-save records the application root keeps (the main record
// and the home-decoration record); nullptr without a root (tools, tests of
// one feature) or before the root has made them.
std::shared_ptr<PlayerData> MainRecord();
std::shared_ptr<HomeDecorPlayerData> HomeRecord();

}  // namespace online
