/*
 * Draws shape, text, image and clip commands through SDL and reads the pixels back. Pictures of
 * shapes, lines of text and images are kept as textures between frames, while position, rotation
 * and overall alpha are applied at each draw. Draw raises the frame number, runs the commands in
 * order, and evicts at the end, when the textures in use carry the new number. When the renderer
 * has its own surface, shapes are blended straight into it after SDL's queue is flushed, which
 * keeps the drawing order. Drawing and text measuring share one FontSet. Draw list coordinates run
 * upwards and are turned over for SDL.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/engine/core/engine.h"
#include "platform/engine/logging/log.h"
#include "platform/render/frame.h"
#include "platform/render/raster.h"
#include "platform/sdl/renderer_internal.h"
#include "platform/ui/text_measure.h"
#include "platform/ui/ui_system.h"

namespace sdl {
namespace {

// Textures not drawn for this many frames are dropped.
constexpr uint64_t kKeepFrames = 90;
// The caps are applied after a frame, so one frame may go over them while it draws.
constexpr size_t kMaxShapeTextures = 1500;
constexpr size_t kMaxTextTextures = 1500;

// Values outside 0 to 1 are clamped first, as a plain cast would wrap; 0.5 becomes 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

// Appends the raw bytes, so keys match on exact bits. Pass single fields rather than whole
// structs, whose padding bytes could make equal values differ.
template <typename T>
void Put(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

void PutColor(std::string& key, const engine::Color& c) {
  Put(key, c.r);
  Put(key, c.g);
  Put(key, c.b);
  Put(key, c.a);
}

// Holds what decides the pixels of the rasterized shape. Centre, rotation and alpha are left out
// because they are applied while drawing, so a moving or fading shape keeps its texture. A field
// that changes the bitmap must be added here, or different shapes would share one picture.
std::string ShapeKey(const render::ShapeCmd& s) {
  std::string key;
  key.reserve(96);
  Put(key, s.kind);
  Put(key, s.size.x);
  Put(key, s.size.y);
  PutColor(key, s.fill);
  if (s.fillBottom) PutColor(key, *s.fillBottom);
  key.push_back('|');
  PutColor(key, s.outline);
  Put(key, s.outlineWidth);
  Put(key, s.radius);
  Put(key, s.points);
  Put(key, s.innerRatio);
  for (const auto& p : s.polygon) {
    Put(key, p.x);
    Put(key, p.y);
  }
  key.push_back('|');
  Put(key, s.mask.kind);
  Put(key, s.mask.amount);
  Put(key, s.mask.origin);
  Put(key, s.mask.clockwise);
  return key;
}

// The caller owns the texture, which is null on failure. The pixels must be packed at four bytes
// each, with no gap between rows.
SDL_Texture* TextureFromRgba(SDL_Renderer* renderer, int w, int h, const uint8_t* rgba) {
  SDL_Texture* t = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
  if (!t) return nullptr;
  SDL_UpdateTexture(t, nullptr, rgba, w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  return t;
}

template <typename Map>
void EvictOld(Map& map, uint64_t frame, size_t cap) {
  for (auto it = map.begin(); it != map.end();) {
    // A texture last used in frame 10 goes in frame 101, since 10 + 90 is less than 101. Adding
    // rather than subtracting keeps the unsigned numbers from wrapping in the first frames.
    if (it->second.lastUsed + kKeepFrames < frame) {
      SDL_DestroyTexture(it->second.texture);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
  if (map.size() <= cap) return;
  // Still too many: drop the least recently used half.
  std::vector<uint64_t> uses;
  for (auto& [k, v] : map) uses.push_back(v.lastUsed);
  // Puts the median in the middle slot without a full sort. Last uses of 5, 5, 9 and 9 give a cut
  // of 9, and both fives go.
  std::nth_element(uses.begin(), uses.begin() + static_cast<long>(uses.size() / 2), uses.end());
  const uint64_t cut = uses[uses.size() / 2];
  for (auto it = map.begin(); it != map.end();) {
    // Strictly less: textures drawn in the current frame stay, even if that leaves the map above
    // its cap.
    if (it->second.lastUsed < cut) {
      SDL_DestroyTexture(it->second.texture);
      it = map.erase(it);
    } else {
      ++it;
    }
  }
}

// The software renderer's rotating copy is much slower than the plain one, and
// nearly everything on a UI screen is upright.
void Copy(SDL_Renderer* r, SDL_Texture* t, const SDL_Rect* src, const SDL_FRect* dst, float rotation,
          const SDL_FPoint* center) {
  if (std::abs(rotation) < 0.01f) {
    SDL_RenderCopyF(r, t, src, dst);
  } else {
    // Positive angles are anticlockwise in the draw list and clockwise in SDL, hence the minus. A
    // null centre turns the copy about the middle of its target.
    SDL_RenderCopyExF(r, t, src, dst, -rotation, center, SDL_FLIP_NONE);
  }
}

}  // namespace

// Marked as started after both libraries are up, so a failed start can be tried again and later
// calls return at once.
bool StartSdl(std::string* error) {
  static bool started = false;
  if (started) return true;
  if (SDL_Init(0) != 0) {
    if (error) *error = std::string("SDL could not start: ") + SDL_GetError();
    return false;
  }
  if (TTF_Init() != 0) {
    if (error) *error = std::string("SDL_ttf could not start: ") + TTF_GetError();
    return false;
  }
  // SDL reads this hint when a texture is created, so it must be set before the first one; "1"
  // asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  started = true;
  return true;
}

// ---- fonts ----

FontSet::~FontSet() {
  for (auto& [key, font] : fonts_) {
    // Null entries stand for files that could not be opened.
    if (font) TTF_CloseFont(font);
  }
}

// Face 0 is the main font and face n is fallback n - 1; a number out of range becomes 0. The set
// owns the font it returns, and a later Get may close it, so don't hold one across another call. A
// failed open is stored as null and not tried again until the cache is emptied.
TTF_Font* FontSet::Get(int pixels, bool bold, int face) {
  pixels = std::clamp(pixels, 1, 1000);
  if (face < 0 || face > static_cast<int>(files_.fallbacks.size())) face = 0;
  const auto key = std::make_tuple(pixels, bold, face);
  auto it = fonts_.find(key);
  if (it != fonts_.end()) return it->second;
  std::string file;
  bool emboldened = false;
  TTF_Font* font = nullptr;
  if (face == 0) {
    file = bold ? files_.bold : files_.regular;
    // Equal paths mean there is no bold file, so SDL_ttf thickens the regular letters instead.
    emboldened = bold && files_.bold == files_.regular;
    font = TTF_OpenFont(file.c_str(), pixels);
  } else {
    const FallbackFace& fallback = files_.fallbacks[static_cast<size_t>(face - 1)];
    file = bold ? fallback.bold : fallback.regular;
    emboldened = bold && fallback.bold == fallback.regular;
    font = TTF_OpenFontIndex(file.c_str(), pixels, fallback.index);
  }
  if (!font) {
    // Reported once per set; text that keeps asking for a broken font would otherwise fill the
    // log.
    if (!reported_) engine::Log::Error(engine::Log::Line("Cannot open the font \"", file, "\": ", TTF_GetError()));
    reported_ = true;
  } else if (emboldened) {
    TTF_SetFontStyle(font, TTF_STYLE_BOLD);
  }
  if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
  // Fonts of sizes seen during a scale animation pile up; keep the set small.
  if (fonts_.size() > 96) {
    for (auto& [k, f] : fonts_) {
      if (f) TTF_CloseFont(f);
    }
    fonts_.clear();
  }
  fonts_[key] = font;
  return font;
}

// Which glyphs a face has does not depend on size, so one fixed size answers for the rest. A face
// that cannot be opened has none.
bool FontSet::HasGlyph(int face, char32_t cp) {
  TTF_Font* font = Get(40, false, face);
  return font && TTF_GlyphIsProvided32(font, static_cast<Uint32>(cp)) != 0;
}

// Orders the fallbacks by the language the text seems to be in, because Han letters are shared
// between languages but drawn differently. Hangul decides first, then kana, and otherwise Chinese
// is assumed. With fallbacks ja, ko, zh and th, kana gives 1, 2, 3, 4, Hangul gives 2, 1, 3, 4,
// and neither gives 3, 1, 2, 4.
std::vector<int> FontSet::FallbackOrder(const std::string& text) const {
  bool hangul = false, kana = false;
  for (size_t i = 0; i < text.size();) {
    // NextCodePoint moves `i` on, which is why the loop has no step of its own.
    const char32_t cp = ui::NextCodePoint(text, i);
    hangul = hangul || IsHangul(cp);
    kana = kana || IsKana(cp);
  }
  const std::string han = hangul ? "ko" : kana ? "ja" : "zh";
  std::vector<int> order;
  for (size_t i = 0; i < files_.fallbacks.size(); ++i) {
    if (files_.fallbacks[i].language == han) order.push_back(static_cast<int>(i) + 1);
  }
  for (size_t i = 0; i < files_.fallbacks.size(); ++i) {
    if (files_.fallbacks[i].language != han) order.push_back(static_cast<int>(i) + 1);
  }
  return order;
}

// Splits a text into runs that each use one face, and remembers the result by text alone, as size
// and weight play no part. The reference holds until a later call empties the cache.
const std::vector<FontRun>& FontSet::RunsOf(const std::string& text) {
  if (auto it = runs_.find(text); it != runs_.end()) return it->second;
  if (runs_.size() > 20000) runs_.clear();
  // Bytes below 0x80 are ASCII, which needs no search for glyphs and stays one left-to-right run.
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  std::vector<FontRun> runs;
  if (plain || files_.fallbacks.empty()) {
    runs.push_back({text, 0, TextDirection::kLeftToRight, ""});
    // With no fallbacks the splitter still runs, but its chooser answers face 0 for every
    // character.
    if (!plain) runs = SplitFontRuns(text, {[](char32_t) { return 0; }, [](int, char32_t) { return true; }});
  } else {
    const std::vector<int> order = FallbackOrder(text);
    FaceChooser chooser;
    chooser.hasGlyph = [this](int face, char32_t cp) { return HasGlyph(face, cp); };
    // The main font comes first whatever the language. A letter that no face has goes back to face
    // 0, which draws its missing-glyph mark.
    chooser.faceFor = [this, &order](char32_t cp) {
      if (HasGlyph(0, cp)) return 0;
      for (int face : order) {
        if (HasGlyph(face, cp)) return face;
      }
      return 0;
    };
    runs = SplitFontRuns(text, chooser);
  }
  return runs_.emplace(text, std::move(runs)).first->second;
}

// Direction and script are kept on the font itself, and runs share cached fonts. This must come
// before each measuring or rendering, or the settings of an earlier run would still apply.
void FontSet::Prepare(TTF_Font* font, const FontRun& run) {
  TTF_SetFontDirection(font, run.direction == TextDirection::kRightToLeft ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
  // "Zzzz" is the shaper's own guess, as for a font never told a script.
  TTF_SetFontScriptName(font, run.script.empty() ? "Zzzz" : run.script.c_str());
}

// Adds up the widths of the runs. One failing run makes the whole answer -1, which TtfMeasurer
// takes as a sign to use its built-in estimate.
int FontSet::Width(const std::string& text, int pixels, bool bold) {
  int total = 0;
  for (const FontRun& run : RunsOf(text)) {
    TTF_Font* font = Get(pixels, bold, run.face);
    int w = 0, h = 0;
    if (!font) return -1;
    Prepare(font, run);
    if (TTF_SizeUTF8(font, run.text.c_str(), &w, &h) != 0) return -1;
    total += w;
  }
  return total;
}

// Renders a line in white, so that one texture can be tinted to whatever colour a command asks
// for. The caller must free the surface, which is null when no run could be rendered. `rise` is
// how much further down the baseline lies than the main font alone would put it.
FontSet::Line FontSet::Render(const std::string& text, int pixels, bool bold, int outline) {
  const std::vector<FontRun>& runs = RunsOf(text);
  TTF_Font* main = Get(pixels, bold, 0);
  // Read before the runs fetch their fonts, as one of those calls may close this one.
  const int mainAscent = (main ? TTF_FontAscent(main) : 0) + outline;
  struct Piece {
    SDL_Surface* surface;
    int ascent;
  };
  std::vector<Piece> pieces;
  for (const FontRun& run : runs) {
    TTF_Font* font = Get(pixels, bold, run.face);
    if (!font) continue;
    Prepare(font, run);
    if (outline > 0) TTF_SetFontOutline(font, outline);
    SDL_Surface* surface = TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
    // Set back at once: the same cached font also measures and draws text without an outline.
    if (outline > 0) TTF_SetFontOutline(font, 0);
    if (surface) pieces.push_back({surface, TTF_FontAscent(font) + outline});
  }
  if (pieces.empty()) return {};
  // With an ascent of 45 against the main font's 38, the rise is 7; a shorter face gives 0.
  if (pieces.size() == 1) return {pieces.front().surface, std::max(0, pieces.front().ascent - mainAscent)};
  // The runs on one baseline; each is white, so only coverage is merged.
  int width = 2 * outline, above = 0, below = 0;
  // A surface has the outline on both sides, and neighbours overlap by that margin. Runs 30 and 20
  // wide with an outline of 2 have surfaces of 34 and 24 and make a line of 54.
  for (const Piece& p : pieces) {
    width += p.surface->w - 2 * outline;
    above = std::max(above, p.ascent);
    below = std::max(below, p.surface->h - p.ascent);
  }
  SDL_Surface* line = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, above + below), 32,
                                                     SDL_PIXELFORMAT_ARGB8888);
  if (line) {
    SDL_FillRect(line, nullptr, SDL_MapRGBA(line->format, 255, 255, 255, 0));
    int x = 0;
    for (const Piece& p : pieces) {
      SDL_Surface* src = SDL_ConvertSurfaceFormat(p.surface, SDL_PIXELFORMAT_ARGB8888, 0);
      if (src) {
        // Moves a run with a smaller ascent down until its baseline meets the shared one.
        const int top = above - p.ascent;
        for (int y = 0; y < src->h && top + y < line->h; ++y) {
          const auto* in = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + y * src->pitch);
          auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(line->pixels) + (top + y) * line->pitch);
          for (int i = 0; i < src->w && x + i < line->w; ++i) {
            // The margins of neighbouring runs overlap here. The larger coverage keeps both rims
            // whole, where a sum could pass 255 and spill out of the alpha byte.
            const Uint32 a = std::max(in[i] >> 24, out[x + i] >> 24);
            out[x + i] = (a << 24) | 0x00FFFFFFu;
          }
        }
        SDL_FreeSurface(src);
      }
      x += p.surface->w - 2 * outline;
    }
  }
  // The pieces are freed even when the joined surface could not be made; the result then holds a
  // null surface.
  for (const Piece& p : pieces) SDL_FreeSurface(p.surface);
  return {line, std::max(0, above - mainAscent)};
}

// Measures at the nearest whole pixel size and scales the result, so 20.4 is measured at 20 and
// multiplied by 1.02. The cache holds the unscaled width, which nearby sizes can therefore share.
float TtfMeasurer::Width(std::string_view utf8, float size, bool bold) const {
  if (utf8.empty()) return 0;
  const int px = std::max(1, static_cast<int>(std::lround(size)));
  std::string key;
  key.reserve(utf8.size() + 8);
  Put(key, px);
  key.push_back(bold ? 'b' : 'r');
  key.append(utf8);
  if (auto it = widths_.find(key); it != widths_.end()) return it->second * size / static_cast<float>(px);
  const int w = fonts_->Width(std::string(utf8), px, bold);
  // A failed measurement is not cached, so the next call tries the font again.
  if (w < 0) return ui::BuiltinTextMeasurer().Width(utf8, size, bold);
  if (widths_.size() > 20000) widths_.clear();
  widths_.emplace(std::move(key), static_cast<float>(w));
  return static_cast<float>(w) * size / static_cast<float>(px);
}

// Taken at one reference size and scaled, so line height grows in proportion to the text size
// instead of in the whole-pixel steps of the font's own metrics.
float TtfMeasurer::LineHeight(float size) const {
  TTF_Font* font = fonts_->Get(kReference, false);
  return font ? TTF_FontHeight(font) * size / kReference : ui::TextMeasurer::LineHeight(size);
}

float TtfMeasurer::Ascent(float size) const {
  TTF_Font* font = fonts_->Get(kReference, false);
  return font ? TTF_FontAscent(font) * size / kReference : ui::TextMeasurer::Ascent(size);
}

// ---- renderer ----

Renderer::Impl::Impl(SDL_Renderer* r, SDL_Surface* s, std::shared_ptr<FontSet> f, int w, int h)
    : renderer(r), surface(s), fonts(std::move(f)), measurer(std::make_shared<TtfMeasurer>(fonts)), width(w), height(h) {
  // The mode the drawing code counts on; DrawShape returns to it after an opaque fill.
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
}

// Textures go first, because destroying an SDL renderer also destroys the textures made with it.
// The SDL renderer is destroyed here just when there is a surface, and before that surface, since
// it draws into it.
Renderer::Impl::~Impl() {
  for (auto& [k, c] : shapes) SDL_DestroyTexture(c.texture);
  for (auto& [k, c] : texts) SDL_DestroyTexture(c.texture);
  for (auto& [k, e] : pictures) SDL_DestroyTexture(e.cached.texture);
  if (surface) {
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
  }
}

// Turns a rectangle measured up from the bottom into one measured down from the top. On a screen
// 600 high, a box at 100 with height 50 gets its top at 450.
SDL_FRect Renderer::Impl::ToSdl(const ui::Rect& r) const {
  return {r.x, static_cast<float>(height) - r.yMax(), r.width, r.height};
}

// The clip stack is emptied at both ends, so a push without its pop cannot reach into the next
// frame.
void Renderer::Impl::Draw(const render::DrawList& list) {
  ++frame;
  clips.clear();
  SDL_RenderSetClipRect(renderer, nullptr);
  const auto& bg = list.background;
  SDL_SetRenderDrawColor(renderer, Byte(bg.r), Byte(bg.g), Byte(bg.b), 255);
  SDL_RenderClear(renderer);
  for (const render::DrawCommand& cmd : list.commands()) {
    std::visit(
        [this](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, render::ShapeCmd>) {
            DrawShape(c);
          } else if constexpr (std::is_same_v<T, render::TextCmd>) {
            DrawText(c);
          } else if constexpr (std::is_same_v<T, render::ImageCmd>) {
            DrawImage(c);
          } else if constexpr (std::is_same_v<T, render::PushClipCmd>) {
            PushClip(c.rect);
          } else {
            PopClip();
          }
        },
        cmd);
  }
  clips.clear();
  SDL_RenderSetClipRect(renderer, nullptr);
  Evict();
}

void Renderer::Impl::Evict() {
  EvictOld(shapes, frame, kMaxShapeTextures);
  EvictOld(texts, frame, kMaxTextTextures);
  for (auto it = pictures.begin(); it != pictures.end();) {
    // Entries are keyed by address, which a new picture may take once the old one is gone, so an
    // expired entry must not stay.
    if (it->second.picture.expired() || it->second.cached.lastUsed + kKeepFrames < frame) {
      SDL_DestroyTexture(it->second.cached.texture);
      it = pictures.erase(it);
    } else {
      ++it;
    }
  }
}

void Renderer::Impl::PushClip(const ui::Rect& rect) {
  ui::Rect r = rect;
  // The top of the stack already lies within the clips below it, so one intersection covers the
  // whole nesting.
  if (!clips.empty()) r = clips.back().Intersect(r);
  clips.push_back(r);
  ApplyClip();
}

void Renderer::Impl::PopClip() {
  // A pop too many is ignored and leaves drawing unclipped.
  if (!clips.empty()) clips.pop_back();
  ApplyClip();
}

SDL_Rect Renderer::Impl::ClipPixels() const {
  if (clips.empty()) return {0, 0, width, height};
  const ui::Rect& r = clips.back();
  // An empty clip must hide everything; SDL reads a zero-sized rect as "no clip".
  if (r.empty()) return {-10, -10, 1, 1};
  // Rounded outwards so that partly covered pixels stay visible: an x range of 10.4 to 20.2
  // becomes 10 to 21. The vertical edges are turned over before they are rounded.
  const int x0 = static_cast<int>(std::floor(r.x)), x1 = static_cast<int>(std::ceil(r.xMax()));
  const int y0 = static_cast<int>(std::floor(height - r.yMax())), y1 = static_cast<int>(std::ceil(height - r.y));
  return {x0, y0, std::max(1, x1 - x0), std::max(1, y1 - y0)};
}

void Renderer::Impl::ApplyClip() {
  if (clips.empty()) {
    SDL_RenderSetClipRect(renderer, nullptr);
    return;
  }
  const SDL_Rect sr = ClipPixels();
  SDL_RenderSetClipRect(renderer, &sr);
}

void Renderer::Impl::DrawShape(const render::ShapeCmd& s) {
  const float alpha = s.alpha;
  if (alpha <= 0 || s.size.x <= 0 || s.size.y <= 0) return;
  // A plain colour without outline, gradient or mask, at a multiple of 90 degrees, fills its
  // pixels directly and needs no cached bitmap.
  const bool plainRect = s.kind == render::ShapeKind::kRect && (s.outlineWidth <= 0 || s.outline.a <= 0) &&
                         !s.fillBottom && s.mask.kind == render::FillMask::Kind::kNone &&
                         std::abs(std::remainder(s.rotation, 90.0f)) < 0.01f;
  if (plainRect) {
    if (s.fill.a <= 0) return;
    // An odd number of quarter turns leaves a remainder of 90 or -90, and the box then swaps width
    // and height.
    const bool turned = std::abs(std::remainder(s.rotation, 180.0f)) > 1;
    const engine::Vec2 size = turned ? engine::Vec2{s.size.y, s.size.x} : s.size;
    const SDL_FRect r = ToSdl({s.center.x - size.x * 0.5f, s.center.y - size.y * 0.5f, size.x, size.y});
    const Uint8 a = Byte(s.fill.a * alpha);
    // An opaque fill replaces what is under it: no blending needed.
    SDL_SetRenderDrawBlendMode(renderer, a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, Byte(s.fill.r), Byte(s.fill.g), Byte(s.fill.b), a);
    SDL_RenderFillRectF(renderer, &r);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    return;
  }
  const std::string key = ShapeKey(s);
  auto it = shapes.find(key);
  if (it == shapes.end()) {
    constexpr int kPad = 2;
    const render::Bitmap bitmap = render::RasterizeShape(s, kPad);
    ++rasterized;
    Cached c;
    c.texture = TextureFromRgba(renderer, bitmap.width, bitmap.height, bitmap.rgba.data());
    c.width = bitmap.width;
    c.height = bitmap.height;
    const float inner = static_cast<float>(bitmap.width - 2 * kPad);
    // Below 1 when the bitmap was made smaller than the shape: 4000 inner pixels for a width of
    // 8000 give 0.5, and dividing by that below doubles the bitmap again. The width sets the scale
    // for both axes.
    c.scale = inner > 0 ? std::min(1.0f, inner / std::max(1.0f, std::ceil(s.size.x))) : 1.0f;
    if (surface) c.spans = std::make_shared<const SpanPicture>(bitmap.width, bitmap.height, bitmap.rgba.data());
    // Nothing is stored on failure, so the shape is rasterized again the next time it is drawn.
    if (!c.texture) return;
    it = shapes.emplace(key, c).first;
  }
  Cached& c = it->second;
  c.lastUsed = frame;
  const float w = c.width / c.scale, h = c.height / c.scale;
  // The size includes the padding, which is equal on both sides, so the shape itself stays on its
  // centre.
  const SDL_FRect dst{s.center.x - w * 0.5f, height - s.center.y - h * 0.5f, w, h};
  const Uint8 a = Byte(alpha);
  const bool upright = std::abs(s.rotation) < 0.01f;
  if (c.spans && c.scale == 1) {
    // Straight into the surface, after what SDL still has queued: SDL's
    // software copy blends every pixel one by one and turns a picture
    // through a new surface each time, which made a full board several
    // times slower than its frame. Upright where SDL would place the same
    // copy (it truncates the corner).
    SDL_RenderFlush(renderer);
    // SDL's own clip has no effect on direct writes to the surface, so the same rectangle is
    // worked out here and cut to the surface's bounds.
    SDL_Rect clip = ClipPixels();
    const SDL_Rect whole{0, 0, surface->w, surface->h};
    if (!SDL_IntersectRect(&clip, &whole, &clip)) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    const PixelRect inside{clip.x, clip.y, clip.w, clip.h};
    // The remainder of a half turn can come out with either sign, 180 for 180 degrees and -180 for
    // 540, so both are tested.
    const bool halfTurned = std::abs(std::remainder(s.rotation, 360.0f) - 180.0f) < 0.01f ||
                            std::abs(std::remainder(s.rotation, 360.0f) + 180.0f) < 0.01f;
    if (upright) {
      c.spans->Draw(pixels, surface->pitch, static_cast<int>(dst.x), static_cast<int>(dst.y), inside, a);
    } else if (halfTurned) {
      // Made when first needed and kept with the shape, as it depends on the bitmap alone.
      if (!c.spansHalfTurned) c.spansHalfTurned = std::make_shared<const SpanPicture>(c.spans->HalfTurned());
      c.spansHalfTurned->Draw(pixels, surface->pitch, static_cast<int>(dst.x), static_cast<int>(dst.y), inside, a);
    } else {
      // About the pivot SDL's own turned copy takes (whole pixels), so a
      // turned shape stays on the turned texts drawn with it.
      const int pivotX = static_cast<int>(dst.x) + static_cast<int>(w * 0.5f);
      const int pivotY = static_cast<int>(dst.y) + static_cast<int>(h * 0.5f);
      // Rotation is not in the shape's key, so equal shapes at different angles share this entry
      // and its few turned copies. Angles must match exactly, and when the list is full the copy
      // made first is dropped, however recently it was used.
      auto turn = std::find_if(c.spansTurned.begin(), c.spansTurned.end(),
                               [&](const auto& entry) { return entry.first == s.rotation; });
      if (turn == c.spansTurned.end()) {
        constexpr size_t kKeptTurns = 4;
        if (c.spansTurned.size() >= kKeptTurns) c.spansTurned.erase(c.spansTurned.begin());
        c.spansTurned.emplace_back(s.rotation, c.spans->Turned(s.rotation));
        turn = c.spansTurned.end() - 1;
      }
      const SpanPicture::Turn& t = turn->second;
      t.picture->Draw(pixels, surface->pitch, pivotX + t.left, pivotY + t.top, inside, a);
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    return;
  }
  // Alpha stays set on the texture, which other shapes with the same key share, so it is set
  // before each copy.
  SDL_SetTextureAlphaMod(c.texture, a);
  Copy(renderer, c.texture, nullptr, &dst, s.rotation, nullptr);
}

// Finds or makes the white texture of a line, or returns null when it cannot be rendered. DrawText
// keeps one returned pointer while asking for a second texture, so entries of the map must not
// move when another is added.
Renderer::Impl::Cached* Renderer::Impl::TextTexture(const std::string& text, int pixels, bool bold, int outline) {
  std::string key;
  Put(key, pixels);
  Put(key, outline);
  key.push_back(bold ? 'b' : 'r');
  // The text comes last because its length varies; the fields before it sit at fixed places, so
  // two different requests cannot form the same key.
  key += text;
  auto it = texts.find(key);
  if (it != texts.end()) {
    it->second.lastUsed = frame;
    return &it->second;
  }
  const FontSet::Line line = fonts->Render(text, pixels, bold, outline);
  SDL_Surface* surf = line.surface;
  if (!surf) return nullptr;
  Cached c;
  c.texture = SDL_CreateTextureFromSurface(renderer, surf);
  c.width = surf->w;
  c.height = surf->h;
  c.rise = line.rise;
  c.lastUsed = frame;
  // The texture has its own copy of the pixels, so the surface is freed whether or not the texture
  // was made.
  SDL_FreeSurface(surf);
  if (!c.texture) return nullptr;
  SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
  return &texts.emplace(std::move(key), c).first->second;
}

void Renderer::Impl::DrawText(const render::TextCmd& t) {
  if (t.text.empty() || t.alpha <= 0 || t.color.a <= 0) return;
  const int px = static_cast<int>(std::lround(t.size));
  // Sizes that round to less than 2 pixels are not drawn: 1.4 is skipped and 1.5 is kept.
  if (px < 2) return;
  Cached* main = TextTexture(t.text, px, t.bold, 0);
  if (!main) return;
  const SDL_FRect box = ToSdl(t.box);
  // An alignment of 0, 1 or 2 gives none, half or all of the spare width: a text of 40 in a box of
  // 100 starts at 0, 30 or 60.
  const float x = box.x + (box.w - main->width) * 0.5f * static_cast<float>(t.halign);
  // Laid-out lines hang from the main font's baseline; a taller fallback
  // face is lifted onto it.
  const float lift = t.valign == 0 ? static_cast<float>(main->rise) : 0.0f;
  const float y = box.y + (box.h - main->height) * 0.5f * static_cast<float>(t.valign) - lift;
  // Text turns about the middle of its box, not of its texture. SDL wants the pivot relative to
  // the target's corner, so it is worked out separately for rim and fill, and the two turn
  // together.
  const SDL_FPoint pivot{box.x + box.w * 0.5f, box.y + box.h * 0.5f};
  if (t.clip) PushClip(t.box);
  const int outline = static_cast<int>(std::lround(t.outlineWidth));
  if (outline > 0 && t.outline.a > 0) {
    if (Cached* rim = TextTexture(t.text, px, t.bold, outline)) {
      // The rim's texture is larger by the outline on each side, so it starts that far up and to
      // the left to sit evenly around the letters. It is drawn before the fill, which covers its
      // inner part.
      const SDL_FRect dst{x - outline, y - outline, static_cast<float>(rim->width), static_cast<float>(rim->height)};
      const SDL_FPoint c{pivot.x - dst.x, pivot.y - dst.y};
      SDL_SetTextureColorMod(rim->texture, Byte(t.outline.r), Byte(t.outline.g), Byte(t.outline.b));
      SDL_SetTextureAlphaMod(rim->texture, Byte(t.outline.a * t.alpha));
      Copy(renderer, rim->texture, nullptr, &dst, t.rotation, &c);
    }
  }
  const SDL_FRect dst{x, y, static_cast<float>(main->width), static_cast<float>(main->height)};
  const SDL_FPoint c{pivot.x - dst.x, pivot.y - dst.y};
  SDL_SetTextureColorMod(main->texture, Byte(t.color.r), Byte(t.color.g), Byte(t.color.b));
  SDL_SetTextureAlphaMod(main->texture, Byte(t.color.a * t.alpha));
  Copy(renderer, main->texture, nullptr, &dst, t.rotation, &c);
  if (t.clip) PopClip();
}

// A picture is uploaded the first time it is drawn and then found by its address, so pixels
// changed in place later do not show while the entry lives.
void Renderer::Impl::DrawImage(const render::ImageCmd& img) {
  if (!img.picture || !img.picture->valid() || img.alpha <= 0) return;
  const ui::Picture* key = img.picture.get();
  auto it = pictures.find(key);
  // The picture at hand is alive, so an expired entry belongs to an earlier one at the same
  // address and has to be uploaded anew.
  if (it == pictures.end() || it->second.picture.expired()) {
    if (it != pictures.end()) {
      SDL_DestroyTexture(it->second.cached.texture);
      pictures.erase(it);
    }
    PictureEntry e;
    e.picture = img.picture;
    e.cached.texture = TextureFromRgba(renderer, img.picture->width, img.picture->height, img.picture->rgba.data());
    e.cached.width = img.picture->width;
    e.cached.height = img.picture->height;
    if (!e.cached.texture) return;
    it = pictures.emplace(key, e).first;
  }
  Cached& c = it->second.cached;
  c.lastUsed = frame;
  // Texture coordinates start at the bottom and pixel rows at the top. For a picture 200 high, a y
  // of 0 and a height of 0.5 mean the lower half, which starts at row 100. At least one pixel is
  // taken on each axis.
  const SDL_Rect src{static_cast<int>(std::lround(img.uv.x * c.width)),
                     static_cast<int>(std::lround((1 - img.uv.y - img.uv.height) * c.height)),
                     std::max(1, static_cast<int>(std::lround(img.uv.width * c.width))),
                     std::max(1, static_cast<int>(std::lround(img.uv.height * c.height)))};
  const SDL_FRect dst{img.center.x - img.size.x * 0.5f, height - img.center.y - img.size.y * 0.5f, img.size.x, img.size.y};
  SDL_SetTextureColorMod(c.texture, Byte(img.tint.r), Byte(img.tint.g), Byte(img.tint.b));
  SDL_SetTextureAlphaMod(c.texture, Byte(img.tint.a * img.alpha));
  Copy(renderer, c.texture, &src, &dst, img.rotation, nullptr);
}

// ---- public ----

Renderer::Renderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Renderer::~Renderer() = default;

// Builds the parts in the order they depend on each other, and a failing step frees what came
// before it. Returns null with the reason in `error`, if one was passed.
std::unique_ptr<Renderer> Renderer::CreateSoftware(int width, int height, const std::string& font, std::string* error) {
  if (!StartSdl(error)) return nullptr;
  auto files = FindFonts(font, error);
  if (!files) return nullptr;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ABGR8888);
  if (!surface) {
    if (error) *error = std::string("Cannot make a drawing surface: ") + SDL_GetError();
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    if (error) *error = std::string("Cannot make the software renderer: ") + SDL_GetError();
    SDL_FreeSurface(surface);
    return nullptr;
  }
  auto fonts = std::make_shared<FontSet>(*files);
  // Opens the main font now, so a file that exists but is no usable font fails here rather than
  // leaving the screen without text.
  if (!fonts->Get(40, false)) {
    if (error) *error = "Cannot open the font \"" + files->regular + "\"";
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return nullptr;
  }
  // From here on Impl owns the SDL renderer and the surface and frees them.
  return std::make_unique<Renderer>(std::make_unique<Impl>(renderer, surface, std::move(fonts), width, height));
}

void Renderer::Draw(const render::DrawList& list) { impl_->Draw(list); }

// Returns packed RGBA rows from the top down. A surface's rows may be longer than their pixels, so
// they are copied one by one with its own pitch.
ui::Picture Renderer::ReadPixels() const {
  ui::Picture p;
  p.width = impl_->width;
  p.height = impl_->height;
  p.rgba.resize(static_cast<size_t>(p.width) * p.height * 4);
  if (SDL_Surface* s = impl_->surface) {
    SDL_LockSurface(s);
    for (int y = 0; y < p.height; ++y) {
      std::memcpy(p.rgba.data() + static_cast<size_t>(y) * p.width * 4,
                  static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch,
                  static_cast<size_t>(p.width) * 4);
    }
    SDL_UnlockSurface(s);
  } else {
    SDL_RenderReadPixels(impl_->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, p.rgba.data(), p.width * 4);
  }
  return p;
}

bool Renderer::WritePng(const std::filesystem::path& path, std::string* error) const {
  return sdl::WritePng(ReadPixels(), path, error);
}

std::shared_ptr<const ui::TextMeasurer> Renderer::measurer() const { return impl_->measurer; }

// The first three are what the caches hold now; the last is a running total of shapes rasterized,
// which eviction does not lower.
Renderer::Stats Renderer::stats() const {
  return {impl_->shapes.size(), impl_->texts.size(), impl_->pictures.size(), impl_->rasterized};
}

std::optional<ui::Picture> RenderToPicture(engine::Engine& engine, std::string* error) {
  auto renderer = Renderer::CreateSoftware(engine.screenWidth(), engine.screenHeight(), "", error);
  if (!renderer) return std::nullopt;
  ui::UiSystem& ui = ui::UiSystem::Of(engine);
  // Must come before BuildFrame, so that the frame is laid out with the widths of the font that
  // will draw it.
  ui.SetTextMeasurer(renderer->measurer());
  render::DrawList list;
  render::BuildFrame(engine, list);
  renderer->Draw(list);
  return renderer->ReadPixels();
}

// `error` carries the message of whichever step failed, the drawing or the writing.
bool RenderScreenshot(engine::Engine& engine, const std::filesystem::path& path, std::string* error) {
  auto picture = RenderToPicture(engine, error);
  if (!picture) return false;
  return WritePng(*picture, path, error);
}

}  // namespace sdl
