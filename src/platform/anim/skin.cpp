/*
 * Layers skins: fields the added skin leaves unset keep their current value, and clearing drops
 * colours, mark and sources but not the name.
 */
#include "platform/anim/skin.h"

namespace anim {

void Skin::AddSkin(const Skin& other) {
  if (other.primary) primary = other.primary;
  if (other.secondary) secondary = other.secondary;
  if (other.accent) accent = other.accent;
  if (other.mark) mark = other.mark;
  sources_.push_back(other.name());
}

void Skin::Clear() {
  primary.reset();
  secondary.reset();
  accent.reset();
  mark.reset();
  sources_.clear();
}

}  // namespace anim
