// Shapes drawn straight into the software surface look as SDL's own blended
// copy would draw them: same pixels upright, the same turned half round, and
// a quarter turn lands each pixel where turning the picture puts it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/sdl/span_blit.h"

namespace sdl {
namespace {

constexpr int kW = 23, kH = 17;

// A picture with clear corners, soft edges and an opaque middle, each pixel
// a different colour.
std::vector<uint8_t> Picture(int w = kW, int h = kH) {
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      uint8_t* p = &rgba[(static_cast<size_t>(j) * w + i) * 4];
      p[0] = static_cast<uint8_t>(i * 11);
      p[1] = static_cast<uint8_t>(j * 15);
      p[2] = static_cast<uint8_t>((i * j) % 256);
      const int edge = std::min({i, j, w - 1 - i, h - 1 - j});
      p[3] = edge == 0 ? 0 : edge == 1 ? static_cast<uint8_t>(40 + i * 7) : edge == 2 ? 200 : 255;
    }
  }
  return rgba;
}

// A screen with something under the picture: every pixel its own colour and
// some of them see-through.
SDL_Surface* Screen(int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ABGR8888);
  auto* px = static_cast<uint8_t*>(s->pixels);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px + y * s->pitch + x * 4;
      p[0] = static_cast<uint8_t>(x * 5);
      p[1] = static_cast<uint8_t>(200 - y * 3);
      p[2] = static_cast<uint8_t>(x * y);
      p[3] = static_cast<uint8_t>((x + y) % 3 == 0 ? 120 : 255);
    }
  }
  return s;
}

// The largest difference of one channel between two screens.
int LargestDifference(const SDL_Surface* a, const SDL_Surface* b) {
  int most = 0;
  for (int y = 0; y < a->h; ++y) {
    const auto* pa = static_cast<const uint8_t*>(a->pixels) + y * a->pitch;
    const auto* pb = static_cast<const uint8_t*>(b->pixels) + y * b->pitch;
    for (int k = 0; k < a->w * 4; ++k) most = std::max(most, std::abs(pa[k] - pb[k]));
  }
  return most;
}

struct Case {
  int x, y;
  SDL_Rect clip;
  uint8_t alpha;
  int tolerance;
};

TEST(SpanPicture, DrawsAsSdlsBlendedCopyDoesUprightClippedAndFaded) {
  std::vector<uint8_t> rgba = Picture();
  const SpanPicture picture(kW, kH, rgba.data());
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ABGR8888);
  ASSERT_NE(source, nullptr);
  SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
  // Unfaded, SDL blends by a quicker formula that rounds up to 2 apart.
  const Case cases[] = {
      {5, 4, {0, 0, 40, 30}, 255, 2},    // inside
      {-6, -3, {0, 0, 40, 30}, 255, 2},  // over the top-left edge
      {30, 20, {0, 0, 40, 30}, 255, 2},  // over the bottom-right edge
      {5, 4, {9, 7, 8, 5}, 255, 2},      // in a clip
      {5, 4, {0, 0, 40, 30}, 128, 0},    // faded
      {-6, 12, {2, 0, 30, 30}, 60, 0},   // faded, clipped and over the edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " alpha " << int(c.alpha));
    SDL_Surface* bySdl = Screen(40, 30);
    SDL_Surface* byRuns = Screen(40, 30);
    SDL_SetSurfaceAlphaMod(source, c.alpha);
    SDL_SetClipRect(bySdl, &c.clip);
    SDL_Rect at{c.x, c.y, kW, kH};
    ASSERT_EQ(SDL_BlitSurface(source, nullptr, bySdl, &at), 0) << SDL_GetError();
    picture.Draw(static_cast<uint8_t*>(byRuns->pixels), byRuns->pitch, c.x, c.y,
                 {c.clip.x, c.clip.y, c.clip.w, c.clip.h}, c.alpha);
    EXPECT_LE(LargestDifference(bySdl, byRuns), c.tolerance);
    SDL_FreeSurface(bySdl);
    SDL_FreeSurface(byRuns);
  }
  SDL_FreeSurface(source);
}

TEST(SpanPicture, TurnedHalfRoundAndAQuarterEachPixelLandsWhereTheTurnPutsIt) {
  // Even sides, so with the centre on a pixel corner every turned pixel
  // centre falls on a screen pixel centre and shows as itself; opaque, so
  // nothing mixes in from under it.
  constexpr int w = 24, h = 18;
  std::vector<uint8_t> rgba = Picture(w, h);
  for (size_t k = 3; k < rgba.size(); k += 4) rgba[k] = 255;
  const SpanPicture picture(w, h, rgba.data());
  const auto pixel = [&](int i, int j) {
    uint32_t p;
    std::copy_n(&rgba[(static_cast<size_t>(j) * w + i) * 4], 4, reinterpret_cast<uint8_t*>(&p));
    return p;
  };
  constexpr int kSide = 60;
  const PixelRect all{0, 0, kSide, kSide};
  const auto draw = [&](const SpanPicture& p, int x, int y) {
    std::vector<uint32_t> screen(kSide * kSide, 0);
    p.Draw(reinterpret_cast<uint8_t*>(screen.data()), kSide * 4, x, y, all, 255);
    return screen;
  };
  const int cx = 30, cy = 28;

  // Half round: upside down and mirrored, in the same box.
  const std::vector<uint32_t> half = draw(picture.HalfTurned(), cx - w / 2, cy - h / 2);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      EXPECT_EQ(half[(cy - h / 2 + h - 1 - j) * kSide + cx - w / 2 + w - 1 - i], pixel(i, j)) << i << "," << j;
    }
  }
  const SpanPicture::Turn round = picture.Turned(180);
  EXPECT_EQ(draw(*round.picture, cx + round.left, cy + round.top), half) << "any turn agrees with the half turn";

  // A quarter turn counter-clockwise: the right edge goes up, and the
  // picture stands h wide and w tall about the same centre.
  const SpanPicture::Turn quarter = picture.Turned(90);
  const std::vector<uint32_t> up = draw(*quarter.picture, cx + quarter.left, cy + quarter.top);
  for (int j = 0; j < h; ++j) {
    for (int i = 0; i < w; ++i) {
      EXPECT_EQ(up[(cy - w / 2 + w - 1 - i) * kSide + cx - h / 2 + j], pixel(i, j)) << i << "," << j;
    }
  }
}

}  // namespace
}  // namespace sdl
