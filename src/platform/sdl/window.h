#pragma once

#include <filesystem>
#include <string>

namespace engine {
class Engine;
}

namespace sdl {

struct WindowOptions {
  std::string title = "Perchline";
  // Window size in pixels; the engine's screen (portrait 1080 x 1920) is
  // scaled into it, letterboxed.
  int width = 540;
  int height = 960;
  int framesPerSecond = 60;
  // Where F12 writes its screenshots.
  std::filesystem::path dataDir = ".";
  // A font file instead of the usual DejaVu Sans (PERCHLINE_FONT also works).
  std::string font;
  // Stop after this many seconds of real time (0: when the window closes).
  double seconds = 0;
  bool audio = true;
};

// Runs the engine in a window until it is closed or the game quits. Mouse and
// touch drive the pointer, Escape is the back key, text typed goes to the
// focused input field, the wheel scrolls, F12 saves a screenshot; losing the
// focus pauses the game. Returns 0, or 1 (with an error line) when the window
// or the font cannot start.
int RunWindow(engine::Engine& engine, const WindowOptions& options);

}  // namespace sdl
