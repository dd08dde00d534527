// The picture's placement in the window and the scaling of mouse motion.
#include "kit/sdl/screen_fit.h"

#include <algorithm>

#include "kit/kit.h"

namespace kit {

int windowScale(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / ScreenWidth, areaHeight / ScreenHeight));
}

PictureFit fitPicture(int outputWidth, int outputHeight) {
  const int scale = windowScale(outputWidth, outputHeight);
  const int width = ScreenWidth * scale;
  const int height = ScreenHeight * scale;
  return {scale, (outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int MotionScaler::take(int delta, int scale) {
  // Integer division truncates toward zero, so the carry keeps the sign of the motion still owed.
  const long long total = static_cast<long long>(carry_) + delta;
  const long long moved = total / scale;
  carry_ = static_cast<int>(total - moved * scale);
  return static_cast<int>(moved);
}

}  // namespace kit
