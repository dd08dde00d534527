// Where the 640 x 480 picture sits in the window (the largest whole scale that fits, centred) and the
// mouse's motion turned into the picture's own pixels.
#pragma once

namespace kit {

struct PictureFit {
  int scale;          // whole factor, at least 1
  int x, y;           // top-left of the picture in the output
  int width, height;  // the picture's size in the output
};

// An output smaller than the picture shows it at scale 1, centred, cut at the edges.
PictureFit fitPicture(int outputWidth, int outputHeight);

// The largest whole factor at which a window of the picture fits in the given area, at least 1.
int windowScale(int areaWidth, int areaHeight);

// Mouse motion in output pixels becomes motion in picture pixels: divided by the scale, with what the
// division leaves carried to the next motion, so slow moves are never lost and turning back is exact.
class MotionScaler {
public:
  // The picture pixels this motion along one axis moves.
  int take(int delta, int scale);
  void reset() { carry_ = 0; }

private:
  int carry_ = 0;
};

}  // namespace kit
