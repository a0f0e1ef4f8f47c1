/*
 * Draws still pictures into a 32-bit pixel buffer by runs worked out beforehand. The constructor
 * copies the pixels and cuts each row into opaque and soft stretches; Draw clips those runs,
 * copies opaque ones whole and sends the rest through Blend. HalfTurned and Turned build new
 * pixels and pass them through the same constructor, so a turned picture draws by the same path.
 */
#include "platform/sdl/span_blit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace sdl {

// A pixel is its RGBA bytes read as one word, as the surface's ABGR8888
// lays them out on this byte order.
static_assert(std::endian::native == std::endian::little);

namespace {

uint32_t AlphaOf(uint32_t pixel) { return pixel >> 24; }

// x / 255 rounded down, for x up to 255 * 255, in each 16-bit half at once.
uint32_t DivideBy255(uint32_t halves) { return ((halves + ((halves >> 8) & 0x00ff00ff) + 0x00010001) >> 8) & 0x00ff00ff; }

// SDL's blended copy of one pixel (straight alpha, its general blitter),
// faded by `fade`: red and blue side by side, then green and alpha.
uint32_t Blend(uint32_t s, uint32_t d, uint32_t fade = 255) {
  const uint32_t a = fade == 255 ? AlphaOf(s) : AlphaOf(s) * fade / 255;
  if (a == 0) return d;
  const uint32_t keep = 255 - a;
  // Each product is at most 255 * 255 and so stays in its 16-bit half. The two quotients sum to at
  // most a + keep = 255, so no channel carries into the next. White at alpha 128 over opaque black
  // gives 128 per colour and alpha 128 + 127 = 255.
  const uint32_t redBlue = DivideBy255((s & 0x00ff00ff) * a) + DivideBy255((d & 0x00ff00ff) * keep);
  const uint32_t green = DivideBy255(((s >> 8) & 0xff) * a) + DivideBy255(((d >> 8) & 0xff) * keep);
  const uint32_t alpha = a + DivideBy255(AlphaOf(d) * keep);
  return redBlue | (green << 8) | (alpha << 24);
}

}  // namespace

SpanPicture::SpanPicture(int width, int height, const uint8_t* rgba)
    : width_(std::max(0, width)), height_(std::max(0, height)) {
  pixels_.resize(static_cast<size_t>(width_) * height_);
  // The source must be tightly packed, width * 4 bytes a row; an empty picture never reads it.
  if (!pixels_.empty()) std::memcpy(pixels_.data(), rgba, pixels_.size() * 4);
  rowStart_.reserve(static_cast<size_t>(height_) + 1);
  for (int j = 0; j < height_; ++j) {
    rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
    const uint32_t* row = pixels_.data() + static_cast<size_t>(j) * width_;
    int i = 0;
    while (i < width_) {
      const uint32_t a = AlphaOf(row[i]);
      if (a == 0) {
        ++i;
        continue;
      }
      // Row alphas 0, 255, 255, 90, 0 give an opaque run at 1 of length 2 and a soft run at 3 of
      // length 1.
      const bool solid = a == 255;
      const int start = i;
      while (i < width_ && AlphaOf(row[i]) != 0 && (AlphaOf(row[i]) == 255) == solid) ++i;
      runs_.push_back({start, i - start, solid});
    }
  }
  // Closing entry, so that Draw can read rowStart_[j + 1] for the last row too.
  rowStart_.push_back(static_cast<uint32_t>(runs_.size()));
}

SpanPicture SpanPicture::HalfTurned() const {
  // Reversing whole pixels moves (i, j) to (width - 1 - i, height - 1 - j) and keeps the bytes
  // within a pixel in order.
  std::vector<uint32_t> turned(pixels_.rbegin(), pixels_.rend());
  return SpanPicture(width_, height_, reinterpret_cast<const uint8_t*>(turned.data()));
}

void SpanPicture::Draw(uint8_t* pixels, int pitch, int x, int y, const PixelRect& clip, uint8_t alpha) const {
  if (alpha == 0) return;
  // Clip edges in picture coordinates: at y = -5 with the clip starting at 0, rows begin at 5. A
  // clip that misses the picture leaves empty ranges.
  const int rowFrom = std::max(0, clip.y - y);
  const int rowTo = std::min(height_, clip.y + clip.h - y);
  const int colFrom = clip.x - x;
  const int colTo = clip.x + clip.w - x;
  for (int j = rowFrom; j < rowTo; ++j) {
    auto* row = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(y + j) * pitch);
    const uint32_t* in = pixels_.data() + static_cast<size_t>(j) * width_;
    for (uint32_t r = rowStart_[j]; r < rowStart_[j + 1]; ++r) {
      const Run& run = runs_[r];
      const int from = std::max(run.start, colFrom);
      const int to = std::min(run.start + run.length, colTo);
      if (from >= to) continue;
      // A faded picture blends its opaque runs too, since the buffer then shows through them.
      if (alpha != 255) {
        for (int i = from; i < to; ++i) row[x + i] = Blend(in[i], row[x + i], alpha);
      } else if (run.opaque) {
        std::memcpy(row + (x + from), in + from, static_cast<size_t>(to - from) * 4);
      } else {
        for (int i = from; i < to; ++i) row[x + i] = Blend(in[i], row[x + i]);
      }
    }
  }
}

SpanPicture::Turn SpanPicture::Turned(float degrees) const {
  Turn turn;
  const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  const float c = static_cast<float>(std::cos(radians)), s = static_cast<float>(std::sin(radians));
  const float halfW = width_ * 0.5f, halfH = height_ * 0.5f;
  // The turned picture's bounds about its centre.
  const float reachX = std::abs(c) * halfW + std::abs(s) * halfH;
  const float reachY = std::abs(s) * halfW + std::abs(c) * halfH;
  // Rounded outwards: a 10 x 10 picture at 45 degrees reaches 7.07, so left is -8 and the width
  // 16.
  turn.left = static_cast<int>(std::floor(-reachX));
  turn.top = static_cast<int>(std::floor(-reachY));
  const int w = static_cast<int>(std::ceil(reachX)) - turn.left;
  const int h = static_cast<int>(std::ceil(reachY)) - turn.top;
  // A picture pixel, clear outside the picture.
  const auto at = [this](int i, int j) -> uint32_t {
    if (i < 0 || j < 0 || i >= width_ || j >= height_) return 0;
    return pixels_[static_cast<size_t>(j) * width_ + i];
  };
  std::vector<uint32_t> out(static_cast<size_t>(std::max(0, w)) * std::max(0, h), 0);
  for (int py = 0; py < h; ++py) {
    // Back from the screen (y down) into the picture: turned the other way,
    // then read between the four nearest pixel centres.
    const float oy = turn.top + py + 0.5f;
    const float ox = turn.left + 0.5f;
    // Whole values of u and v are pixel centres, hence the - 0.5. Unturned and 4 wide, left is -2,
    // ox is -1.5 and u starts at 0. One step right on the screen moves by (c, s) in the picture.
    float u = ox * c - oy * s + halfW - 0.5f;
    float v = ox * s + oy * c + halfH - 0.5f;
    for (int px = 0; px < w; ++px, u += c, v += s) {
      if (u <= -1 || v <= -1 || u >= width_ || v >= height_) continue;
      const float fu = std::floor(u), fv = std::floor(v);
      const int iu = static_cast<int>(fu), iv = static_cast<int>(fv);
      const uint32_t p00 = at(iu, iv), p10 = at(iu + 1, iv), p01 = at(iu, iv + 1), p11 = at(iu + 1, iv + 1);
      if ((p00 | p10 | p01 | p11) >> 24 == 0) continue;
      const float eu = u - fu, ev = v - fv;
      // Colours weighed by their coverage, so a clear neighbour thins the
      // edge instead of darkening it.
      const uint32_t corner[4] = {p00, p10, p01, p11};
      const float weight[4] = {(1 - eu) * (1 - ev), eu * (1 - ev), (1 - eu) * ev, eu * ev};
      float alpha = 0, rgb[3] = {0, 0, 0};
      for (int k = 0; k < 4; ++k) {
        // Halfway between opaque white and clear, alpha is 127.5 and each colour sum 127.5 * 255;
        // dividing by alpha below gives white again, at alpha 128.
        const float covered = weight[k] * static_cast<float>(AlphaOf(corner[k]));
        alpha += covered;
        for (int ch = 0; ch < 3; ++ch) rgb[ch] += covered * static_cast<float>((corner[k] >> (8 * ch)) & 0xff);
      }
      const uint32_t a = static_cast<uint32_t>(alpha + 0.5f);
      if (a == 0) continue;
      uint32_t mixed = a << 24;
      for (int ch = 0; ch < 3; ++ch) {
        mixed |= static_cast<uint32_t>(std::min(255.0f, rgb[ch] / alpha + 0.5f)) << (8 * ch);
      }
      out[static_cast<size_t>(py) * w + px] = mixed;
    }
  }
  turn.picture = std::make_shared<const SpanPicture>(w, h, reinterpret_cast<const uint8_t*>(out.data()));
  return turn;
}

}  // namespace sdl
