/*
 * Opens an SDL window and drives the engine's frame loop in it until the window closes, the game
 * quits or a time limit passes. A turn of the loop first drains SDL's events into the input and UI
 * queues, then advances the engine one frame, builds a draw list from it and presents that list.
 * The list outlives the turn, so a paused game can be repainted without running. The UI measures
 * text with the window renderer's measurer, which therefore has to be set again after a screenshot
 * and cleared before that renderer goes away.
 */
#include "platform/sdl/window.h"

#include <chrono>
#include <ctime>
#include <set>
#include <thread>

#include "platform/engine/core/engine.h"
#include "platform/engine/input/input.h"
#include "platform/engine/logging/log.h"
#include "platform/render/frame.h"
#include "platform/sdl/renderer_internal.h"
#include "platform/sdl/sdl_audio.h"
#include "platform/ui/ui_system.h"

namespace sdl {
namespace {

// Relies on the letters, digits and function keys being consecutive both in SDL's codes and in
// engine::Key: SDLK_c is 2 past SDLK_a, so it gives kA + 2. A key without a match gives kCount.
engine::Key KeyOf(SDL_Keycode k) {
  using engine::Key;
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::kA) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::k0) + (k - SDLK_0));
  if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<Key>(static_cast<int>(Key::kF1) + (k - SDLK_F1));
  switch (k) {
    case SDLK_ESCAPE:
    // Android's back button arrives as SDLK_AC_BACK, so it acts like Escape.
    case SDLK_AC_BACK:
      return Key::kBack;
    case SDLK_SPACE:
      return Key::kSpace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::kEnter;
    case SDLK_TAB:
      return Key::kTab;
    case SDLK_BACKSPACE:
      return Key::kBackspace;
    case SDLK_DELETE:
      return Key::kDelete;
    case SDLK_UP:
      return Key::kUp;
    case SDLK_DOWN:
      return Key::kDown;
    case SDLK_LEFT:
      return Key::kLeft;
    case SDLK_RIGHT:
      return Key::kRight;
    default:
      return Key::kCount;
  }
}

// The stamp only resolves seconds, so a second shot within the same second finds its name taken
// and gets "-2" before the extension, a third "-3".
std::filesystem::path ScreenshotPath(const std::filesystem::path& folder) {
  const std::time_t now = std::time(nullptr);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  std::filesystem::path path = folder / (std::string("screenshot-") + stamp + ".png");
  for (int n = 2; std::filesystem::exists(path); ++n) {
    path = folder / (std::string("screenshot-") + stamp + "-" + std::to_string(n) + ".png");
  }
  return path;
}

}  // namespace

int RunWindow(engine::Engine& engine, const WindowOptions& options) {
  std::string error;
  // If `error` is still empty after a failure here, the message comes from SDL_GetError() instead.
  if (!StartSdl(&error) || SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Error(error.empty() ? std::string("Cannot open a window: ") + SDL_GetError() : error);
    return 1;
  }
  auto files = FindFonts(options.font, &error);
  if (!files) {
    engine::Log::Error(error);
    return 1;
  }
  SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        options.width, options.height, SDL_WINDOW_RESIZABLE);
  if (!window) {
    engine::Log::Error(std::string("Cannot open a window: ") + SDL_GetError());
    return 1;
  }
  SDL_Renderer* sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  // Without a usable accelerated driver the window still opens, drawn in software.
  if (!sdlRenderer) sdlRenderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!sdlRenderer) {
    engine::Log::Error(std::string("Cannot draw in the window: ") + SDL_GetError());
    SDL_DestroyWindow(window);
    return 1;
  }
  const int w = engine.screenWidth(), h = engine.screenHeight();
  // The renderer scales the logical screen into the window, letterboxed, and
  // maps mouse positions back into it.
  SDL_RenderSetLogicalSize(sdlRenderer, w, h);
  {
    // The enclosing block ends the Renderer's life before SDL_DestroyRenderer below takes away the
    // SDL renderer it draws with.
    auto fonts = std::make_shared<FontSet>(*files);
    // Opening one font up front turns an unusable file into an error line and a return of 1 before
    // the loop starts.
    if (!fonts->Get(40, false)) {
      engine::Log::Error("Cannot open the font \"" + files->regular + "\"");
      SDL_DestroyRenderer(sdlRenderer);
      SDL_DestroyWindow(window);
      return 1;
    }
    Renderer renderer(std::make_unique<Renderer::Impl>(sdlRenderer, nullptr, fonts, w, h));
    ui::UiSystem& ui = ui::UiSystem::Of(engine);
    ui.SetTextMeasurer(renderer.measurer());
    if (options.audio) InstallAudio(engine);
    SDL_StartTextInput();

    // The lower bound of 1 keeps a zero or negative rate from giving an infinite or negative frame
    // time; 60 gives about 16.7 ms.
    const auto frameTime = std::chrono::duration<double>(1.0 / std::max(1, options.framesPerSecond));
    const auto started = std::chrono::steady_clock::now();
    render::DrawList list;
    bool running = true;
    bool hidden = false;
    engine::Input& input = engine.input();
    // SDL also turns the first finger into mouse events; the fingers
    // themselves only tell how many are down.
    std::set<SDL_FingerID> fingers;
    // SDL counts y down from the top, the engine up from the bottom: with h = 1920, y = 1900
    // becomes 20.
    const auto toEngine = [h](float x, float y) { return engine::Vec2{x, static_cast<float>(h) - y}; };
    while (running && !engine.quitRequested()) {
      const auto frameStart = std::chrono::steady_clock::now();
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
        switch (e.type) {
          case SDL_QUIT:
            running = false;
            break;
          case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
              engine.SetPaused(true);
              hidden = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
              engine.SetPaused(false);
              hidden = false;
            }
            break;
          case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT) input.QueuePointerDown(toEngine(e.button.x, e.button.y));
            break;
          case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) input.QueuePointerUp(toEngine(e.button.x, e.button.y));
            break;
          case SDL_MOUSEMOTION:
            input.QueuePointerMove(toEngine(e.motion.x, e.motion.y));
            break;
          case SDL_FINGERDOWN:
            // A set keeps the count right when a finger is reported down twice.
            fingers.insert(e.tfinger.fingerId);
            input.QueueTouchCount(static_cast<int>(fingers.size()));
            break;
          case SDL_FINGERUP:
            fingers.erase(e.tfinger.fingerId);
            input.QueueTouchCount(static_cast<int>(fingers.size()));
            break;
          case SDL_MOUSEWHEEL:
            ui.QueueScroll(input.pointerPosition(), {static_cast<float>(e.wheel.x), static_cast<float>(e.wheel.y)});
            break;
          case SDL_TEXTINPUT:
            ui.QueueTextInput(e.text.text);
            break;
          case SDL_KEYDOWN:
            // Repeats of a held key are dropped here, so a held Backspace is queued once; held
            // letters still repeat as text through SDL_TEXTINPUT.
            if (e.key.repeat) break;
            if (e.key.keysym.sym == SDLK_F12) {
              const auto path = ScreenshotPath(options.dataDir);
              std::string shotError;
              const bool saved = RenderScreenshot(engine, path, &shotError);
              ui.SetTextMeasurer(renderer.measurer());  // the off-screen renderer lent its own
              if (saved) {
                engine::Log::Info(engine::Log::Line("Screenshot: ", path.string()));
              } else {
                engine::Log::Error(engine::Log::Line("Screenshot failed: ", shotError));
              }
            }
            // F12 is queued as a key too, after its screenshot.
            input.QueueKeyDown(KeyOf(e.key.keysym.sym));
            break;
          case SDL_KEYUP:
            input.QueueKeyUp(KeyOf(e.key.keysym.sym));
            break;
          default:
            break;
        }
      }
      // Leaves before another frame is run for a window that is closing.
      if (!running) break;
      // In the background the game does not run, as on a phone (the engine
      // skips the clock's jump when it comes back); the last picture stays.
      if (engine.paused()) {
        // Repainting the old list restores a picture that was covered or resized while paused; a
        // minimised window has nothing to show.
        if (!hidden) {
          renderer.Draw(list);
          SDL_RenderPresent(sdlRenderer);
        }
        // Sleeps until an event comes or 100 ms pass, so a paused game does not spin. The null
        // argument leaves the event in the queue for the poll loop above.
        SDL_WaitEventTimeout(nullptr, 100);
        continue;
      }
      engine.Frame();
      render::BuildFrame(engine, list);
      renderer.Draw(list);
      SDL_RenderPresent(sdlRenderer);
      // Checked after presenting, so a very short limit still shows the frame just drawn.
      if (options.seconds > 0 &&
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count() >= options.seconds) {
        break;
      }
      // Only the rest of the frame's time is slept: at 60 frames a second, 6 ms of work leaves
      // about 10.7 ms. A frame that ran over goes straight on.
      const auto spent = std::chrono::steady_clock::now() - frameStart;
      if (spent < frameTime) std::this_thread::sleep_for(frameTime - spent);
    }
    // A closed window or a reached time limit has not told the engine yet; a quit that came from
    // the game has.
    if (!engine.quitRequested()) engine.Quit();
    SDL_StopTextInput();
    // The window's fonts go with it; later layout measures with the built-in table.
    ui.SetTextMeasurer(nullptr);
  }
  SDL_DestroyRenderer(sdlRenderer);
  SDL_DestroyWindow(window);
  // SDL counts how often a subsystem was started, so this gives back just the video and events
  // started above and leaves audio alone.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  return 0;
}

}  // namespace sdl
