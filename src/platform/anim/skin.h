#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/core/math.h"

namespace anim {

// A look of a skeleton: the colours (and an optional mark such as "stripes")
// that replace the setup colours. Data skins come from the skeleton data; a
// run-time skin ("new_skin") is made by name and data skins are added into it.
class Skin {
 public:
  explicit Skin(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }

  // Copies what `other` defines over this skin: a later skin wins where both
  // define the same colour. Records its name in sources().
  void AddSkin(const Skin& other);
  void Clear();

  std::optional<engine::Color> primary;
  std::optional<engine::Color> secondary;
  std::optional<engine::Color> accent;
  std::optional<std::string> mark;

  // Names of the skins added into this one, in order.
  const std::vector<std::string>& sources() const { return sources_; }

  bool operator==(const Skin&) const = default;

 private:
  std::string name_;
  std::vector<std::string> sources_;
};

}  // namespace anim
