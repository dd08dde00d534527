// Presenting the 640 x 480 texture where fitPicture puts it.
#include "platform/sdl/fitted_present.h"

#include <SDL.h>

#include "kit/backend_core.h"

namespace kit {

// Asks the renderer for its current output size on each call, so a resized window needs no other
// bookkeeping before its next picture.
void presentFitted(SDL_Renderer* renderer, SDL_Texture* picture) {
  int width = 0;
  int height = 0;
  SDL_GetRendererOutputSize(renderer, &width, &height);
  const PictureFit fit = fitPicture(width, height);
  const SDL_Rect target{fit.x, fit.y, fit.width, fit.height};
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  // The copy fills only the target, so clearing blackens the border around it.
  SDL_RenderClear(renderer);
  SDL_RenderCopy(renderer, picture, nullptr, &target);
  SDL_RenderPresent(renderer);
}

}  // namespace kit
