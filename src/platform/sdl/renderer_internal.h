#pragma once

// SDL types of the renderer; included only by the sdl library's own files.

#include <SDL.h>
#include <SDL_ttf.h>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/render/draw_list.h"
#include "platform/sdl/fonts.h"
#include "platform/sdl/renderer.h"
#include "platform/sdl/span_blit.h"
#include "platform/sdl/text_runs.h"
#include "platform/ui/text_measure.h"

namespace sdl {

// Fonts by pixel size, weight and face, opened on first use. Face 0 is the
// main font, 1 and up the fallbacks in FontFiles order.
class FontSet {
 public:
  explicit FontSet(FontFiles files) : files_(std::move(files)) {}
  ~FontSet();
  FontSet(const FontSet&) = delete;
  FontSet& operator=(const FontSet&) = delete;
  // nullptr (after one error line) when the file cannot be opened.
  TTF_Font* Get(int pixels, bool bold, int face = 0);

  // One line cut into the runs each face draws, in screen order (cached).
  const std::vector<FontRun>& RunsOf(const std::string& text);
  // Points the font's shaper at the run's direction and script.
  static void Prepare(TTF_Font* font, const FontRun& run);
  // The width of one line, run by run.
  int Width(const std::string& text, int pixels, bool bold);
  // One line drawn white on clear, the runs side by side on one baseline;
  // `outline` draws the rim instead. `rise` is how far that baseline lies
  // below where the main font puts it (a taller fallback face), so the line
  // can be lifted onto the layout's baseline. A null surface when nothing
  // could be drawn.
  struct Line {
    SDL_Surface* surface = nullptr;
    int rise = 0;
  };
  Line Render(const std::string& text, int pixels, bool bold, int outline);

 private:
  bool HasGlyph(int face, char32_t cp);
  // The fallbacks in the order this text prefers them: the Han letters of a
  // Korean or Japanese text from its own language's face, else Chinese.
  std::vector<int> FallbackOrder(const std::string& text) const;

  FontFiles files_;
  std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
  std::unordered_map<std::string, std::vector<FontRun>> runs_;
  bool reported_ = false;
};

// Widths from the font at a reference size, scaled (glyph advances scale with
// the size to well under a pixel at game sizes).
class TtfMeasurer final : public ui::TextMeasurer {
 public:
  explicit TtfMeasurer(std::shared_ptr<FontSet> fonts) : fonts_(std::move(fonts)) {}
  float Width(std::string_view utf8, float size, bool bold) const override;
  float LineHeight(float size) const override;
  float Ascent(float size) const override;

 private:
  static constexpr int kReference = 100;
  std::shared_ptr<FontSet> fonts_;
  mutable std::unordered_map<std::string, float> widths_;
};

struct Renderer::Impl {
  Impl(SDL_Renderer* renderer, SDL_Surface* surface, std::shared_ptr<FontSet> fonts, int width, int height);
  ~Impl();

  void Draw(const render::DrawList& list);
  void DrawShape(const render::ShapeCmd& shape);
  void DrawText(const render::TextCmd& text);
  void DrawImage(const render::ImageCmd& image);
  void PushClip(const ui::Rect& rect);
  void PopClip();
  void ApplyClip();
  // The pixels drawing may touch now: the clip in surface pixels, or the
  // whole screen with no clip.
  SDL_Rect ClipPixels() const;
  void Evict();
  SDL_FRect ToSdl(const ui::Rect& r) const;

  struct Cached {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    float scale = 1;
    int rise = 0;  // text: pixels its baseline lies below the main font's
    // Shapes drawn onto the renderer's own surface: the picture by runs,
    // drawn straight into the surface's pixels.
    std::shared_ptr<const SpanPicture> spans;
    // The same turned, made on first use: half round, and the last few other
    // angles it was drawn at (a shape's pose rarely changes).
    std::shared_ptr<const SpanPicture> spansHalfTurned;
    std::vector<std::pair<float, SpanPicture::Turn>> spansTurned;
    uint64_t lastUsed = 0;
  };
  Cached* TextTexture(const std::string& text, int pixels, bool bold, int outline);

  SDL_Renderer* renderer = nullptr;
  SDL_Surface* surface = nullptr;  // owned when the renderer draws off-screen
  std::shared_ptr<FontSet> fonts;
  std::shared_ptr<TtfMeasurer> measurer;
  int width, height;
  uint64_t frame = 0;
  size_t rasterized = 0;
  std::unordered_map<std::string, Cached> shapes;
  std::unordered_map<std::string, Cached> texts;
  struct PictureEntry {
    std::weak_ptr<const ui::Picture> picture;
    Cached cached;
  };
  std::unordered_map<const ui::Picture*, PictureEntry> pictures;
  std::vector<ui::Rect> clips;
};

// SDL and SDL_ttf started once per process (video is not needed for the
// software renderer); false with `error` when they cannot start.
bool StartSdl(std::string* error);

}  // namespace sdl
