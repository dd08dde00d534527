// The picture presented in an SDL window: scaled by the largest whole factor that fits the renderer's
// output, centred on black. The game's window and a recorded walk's window present alike.
#pragma once

struct SDL_Renderer;
struct SDL_Texture;

namespace kit {

void presentFitted(SDL_Renderer* renderer, SDL_Texture* picture);

}  // namespace kit
