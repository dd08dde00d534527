// The window a recorded walk plays in (quillmere --play): pictures the playback shows, scaled by whole
// factors, and the viewer's keys; no mouse, no console.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>

union SDL_Event;
struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace kit {

// The window could not be opened (no display, no renderer): what() says why.
struct PlayWindowError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class PlayWindow {
public:
  // A key the viewer pressed: its SDL key code.
  using KeyHandler = std::function<void(int key)>;

  PlayWindow(bool windowed, KeyHandler onKey);
  ~PlayWindow();
  PlayWindow(const PlayWindow&) = delete;
  PlayWindow& operator=(const PlayWindow&) = delete;

  // 640 x 480 0xAARRGGBB words, as composeDisplay makes them.
  void show(const std::uint32_t* picture);
  // Handles the window's events for up to ms (keys to the handler; Alt+Enter switches full screen);
  // returns early after a key.
  void wait(double ms);
  // The window was closed, or Escape or Q pressed.
  bool closed() const { return closed_; }

private:
  void handle(const SDL_Event& event);
  void present();
  void release();

  KeyHandler onKey_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool closed_ = false;
  bool keyed_ = false;
};

}  // namespace kit
