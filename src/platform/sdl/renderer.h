#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/picture.h"

namespace engine {
class Engine;
}
namespace render {
class DrawList;
}
namespace ui {
class TextMeasurer;
}

namespace sdl {

// Draws a DrawList with SDL2's 2D renderer and SDL2_ttf: into a window, or
// into an off-screen software surface that needs no display.
class Renderer {
 public:
  struct Stats {
    size_t shapeTextures = 0;
    size_t textTextures = 0;
    size_t pictureTextures = 0;
    size_t shapesRasterized = 0;  // since the renderer was made
  };

  // A software renderer over a width x height RGBA surface; nullptr and
  // `error` when SDL or the font cannot start.
  static std::unique_ptr<Renderer> CreateSoftware(int width, int height, const std::string& font = "",
                                                  std::string* error = nullptr);
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  void Draw(const render::DrawList& list);
  // The pixels of the last drawing (software surface).
  ui::Picture ReadPixels() const;
  bool WritePng(const std::filesystem::path& path, std::string* error = nullptr) const;
  // Text widths from the real font, for the UI's layout.
  std::shared_ptr<const ui::TextMeasurer> measurer() const;
  Stats stats() const;

  // Internal to the sdl library (the window makes one over its SDL renderer).
  struct Impl;
  explicit Renderer(std::unique_ptr<Impl> impl);
  Impl& impl() { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

// Writes RGBA pixels as a PNG file.
bool WritePng(const ui::Picture& picture, const std::filesystem::path& path, std::string* error = nullptr);

// Renders the engine's current frame (layout included) off-screen at the
// engine's screen size and writes it as a PNG. No display is needed.
bool RenderScreenshot(engine::Engine& engine, const std::filesystem::path& path, std::string* error = nullptr);
// The same, into pixels (tests check points of it).
std::optional<ui::Picture> RenderToPicture(engine::Engine& engine, std::string* error = nullptr);

}  // namespace sdl
