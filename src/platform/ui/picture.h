#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {

// A picture held in memory (a downloaded avatar, a flag): 8-bit RGBA, rows top
// to bottom. Shared and never changed once made, so the renderer can keep one
// texture per picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  bool valid() const { return width > 0 && height > 0 && rgba.size() == static_cast<size_t>(width) * height * 4; }
  static std::shared_ptr<const Picture> Make(int width, int height, std::vector<uint8_t> rgba) {
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    p->rgba = std::move(rgba);
    return p;
  }
};

}  // namespace ui
