// The backends' shared core: the retrace clock's arithmetic on a driven time source, picture fitting and
// motion scaling.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "kit/backend_core.h"

namespace {

TEST(RetraceClock, PeriodsAreSixtiethsOfASecondFromTheFirstReading) {
  std::int64_t now = 5'000'000'123;  // any origin
  const kit::RetraceClock clock([&] { return now; });
  const std::int64_t start = now;
  struct Case {
    std::int64_t elapsed;  // nanoseconds since the clock was made
    std::int64_t retrace;
  };
  const std::array<Case, 7> cases{{
      {0, 0},
      {16'666'666, 0},  // just before 1/60 s
      {16'666'667, 1},  // the first whole nanosecond at or after 1/60 s
      {33'333'333, 1},
      {33'333'334, 2},
      {3'600'000'000'000, 216'000},  // an hour
      {3'599'999'999'999, 215'999},
  }};
  for (const Case& c : cases) {
    now = start + c.elapsed;
    EXPECT_EQ(clock.elapsed(), c.elapsed);
    EXPECT_EQ(clock.current(), c.retrace) << c.elapsed << " ns";
    // Inside period n the next start is that of n + 1, which lies ahead: a retrace wait always waits.
    EXPECT_EQ(clock.nextStart(), kit::RetraceClock::startOf(c.retrace + 1)) << c.elapsed << " ns";
    EXPECT_GT(clock.nextStart(), c.elapsed) << c.elapsed << " ns";
  }
  // A period's start is rounded up, so it is the first moment the clock counts in it.
  const std::array<std::int64_t, 5> retraces{0, 1, 2, 3, 216'000};
  for (const std::int64_t n : retraces) {
    const std::int64_t at = kit::RetraceClock::startOf(n);
    now = start + at;
    EXPECT_EQ(clock.current(), n) << "start of " << n;
    // Exactly at a period's start, the wait is for the whole period, not none.
    EXPECT_EQ(clock.nextStart(), kit::RetraceClock::startOf(n + 1)) << "start of " << n;
    EXPECT_GT(clock.nextStart(), at) << "start of " << n;
    if (n == 0) continue;
    now = start + at - 1;
    EXPECT_EQ(clock.current(), n - 1) << "just before " << n;
  }
  EXPECT_EQ(kit::RetraceClock::startOf(3), 50'000'000) << "three periods are exactly 1/20 s";
}

TEST(PictureFit, LargestWholeScaleCentredWithBlackAround) {
  struct Case {
    int width, height;
    kit::PictureFit fit;
  };
  const std::array<Case, 6> cases{{
      {640, 480, {1, 0, 0, 640, 480}},
      {1920, 1080, {2, 320, 60, 1280, 960}},
      {1280, 1024, {2, 0, 32, 1280, 960}},
      {3840, 2160, {4, 640, 120, 2560, 1920}},
      {1279, 959, {1, 319, 239, 640, 480}},
      {600, 400, {1, -20, -40, 640, 480}},  // smaller than the picture: centred, cut at the edges
  }};
  for (const Case& c : cases) {
    const kit::PictureFit fit = kit::fitPicture(c.width, c.height);
    EXPECT_EQ(fit.scale, c.fit.scale) << c.width << " x " << c.height;
    EXPECT_EQ(fit.x, c.fit.x) << c.width << " x " << c.height;
    EXPECT_EQ(fit.y, c.fit.y) << c.width << " x " << c.height;
    EXPECT_EQ(fit.width, c.fit.width);
    EXPECT_EQ(fit.height, c.fit.height);
  }
}

TEST(MotionScaler, CarriesWhatTheScaleLeavesInBothDirections) {
  kit::MotionScaler motion;
  const std::array<int, 7> deltas{1, 1, 1, -1, -2, 5, -7};
  const std::array<int, 7> moved{0, 0, 1, 0, -1, 1, -1};
  int outputTotal = 0;
  int pictureTotal = 0;
  for (std::size_t i = 0; i < deltas.size(); ++i) {
    EXPECT_EQ(motion.take(deltas[i], 3), moved[i]) << "motion " << i;
    outputTotal += deltas[i];
    pictureTotal += moved[i];
  }
  // The picture pointer never drifts from where the mouse truly is.
  EXPECT_EQ(pictureTotal, outputTotal / 3);
  kit::MotionScaler unscaled;
  EXPECT_EQ(unscaled.take(-2000, 1), -2000);
  EXPECT_EQ(unscaled.take(7, 1), 7);
}

}  // namespace
