#pragma once

#include <string>

#include "economy/packs/pack_types.h"

namespace engine {
class Engine;
}

namespace economy {

// The banner picture of a sale pack inside the shop's sale banner:
// "UI/SaleBanners/" + the pack's name, one for each sale pack's box.
std::string SaleBannerTemplate(TypePackIAP pack);
void RegisterSaleBannerTemplates(engine::Engine& engine);

}  // namespace economy
