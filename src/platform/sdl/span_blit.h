#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace sdl {

// A rectangle of pixels, y down.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// A still picture (RGBA bytes, straight alpha) kept as rows of runs, so that
// drawing it skips its clear pixels and copies its opaque stretches whole,
// blending only the soft edges. The drawn shapes of a frame are mostly
// opaque inside, and blending every pixel of them one by one is what made a
// full frame slow on the software surface. The blend is that of SDL's
// general blitter (its quicker unfaded one rounds at most 2 apart), so a
// frame looks the same either way.
class SpanPicture {
 public:
  SpanPicture(int width, int height, const uint8_t* rgba);

  int width() const { return width_; }
  int height() const { return height_; }

  // Draws the picture with its top-left corner at (x, y) onto `pixels`, an
  // RGBA buffer with `pitch` bytes per row, touching only pixels inside
  // `clip` (which the caller keeps inside the buffer). `alpha` fades it.
  void Draw(uint8_t* pixels, int pitch, int x, int y, const PixelRect& clip, uint8_t alpha) const;

  // The picture turned half round (upside down and mirrored), which is how
  // the birds facing the other way are drawn.
  SpanPicture HalfTurned() const;

  // The picture turned by `degrees` counter-clockwise about its centre,
  // which is put on a pixel corner; the turned picture's top-left pixel lies
  // (left, top) from that corner. Each pixel is read between the four
  // nearest picture pixels, as a smooth turn does.
  struct Turn {
    int left = 0, top = 0;
    std::shared_ptr<const SpanPicture> picture;
  };
  Turn Turned(float degrees) const;

 private:
  struct Run {
    int start = 0;
    int length = 0;
    bool opaque = false;
  };
  int width_ = 0, height_ = 0;
  std::vector<uint32_t> pixels_;
  std::vector<Run> runs_;
  // Row j's runs are runs_[rowStart_[j]] up to runs_[rowStart_[j + 1]].
  std::vector<uint32_t> rowStart_;
};

}  // namespace sdl
