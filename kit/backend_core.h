// What every real backend shares: the emulated 60 Hz retrace clock over a steady time source, where
// the 640 x 480 picture sits in an output and how mouse motion is scaled to it, and the console lines.
// The composition of the display, in either word order, is composeDisplay (kit/kit_state.h).
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string_view>

namespace kit {

inline constexpr std::int64_t RetracesPerSecond = 60;
inline constexpr std::int64_t NanosPerSecond = 1'000'000'000;

// Nanoseconds on a steady clock from any fixed origin.
using TimeSource = std::function<std::int64_t()>;
std::int64_t steadyNanos();

// The retrace independent of the monitor: period n runs from start + n/60 s to start + (n + 1)/60 s,
// where start is the time source's reading when the clock was made.
class RetraceClock {
public:
  explicit RetraceClock(TimeSource now = steadyNanos);

  // Nanoseconds since the start.
  std::int64_t elapsed() const;
  // The period the present moment lies in (rounded down).
  std::int64_t current() const;
  // The time since the start in the kit's clock ticks (kit/backend.h), rounded down.
  std::int64_t ticks() const;
  // When period n starts, in nanoseconds since the start, rounded up so the moment belongs to it.
  static std::int64_t startOf(std::int64_t retrace);
  // When the period after the present one starts, in nanoseconds since the start.
  std::int64_t nextStart() const { return startOf(current() + 1); }

private:
  TimeSource now_;
  std::int64_t start_;
};

struct PictureFit {
  int scale;          // whole factor, at least 1
  int x, y;           // top-left of the picture in the output
  int width, height;  // the picture's size in the output
};

// The largest whole scale that fits, centred. An output smaller than the picture shows it at scale 1,
// centred, cut at the edges.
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

// A line for the player drawn over a composed frame (never into the game's pages): the built-in font,
// white on dark red, along the top of the picture; cut at the 80 characters that fit.
void drawNoticeLine(std::span<std::uint32_t> frame, std::string_view text);

// One console line on a stream, flushed at once so the line is out before anything the game does next.
void writeConsoleLine(std::FILE* stream, std::string_view line);

}  // namespace kit
