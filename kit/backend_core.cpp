// The backends' shared core: the retrace clock's arithmetic, picture fitting, motion scaling, console lines.
#include "kit/backend_core.h"

#include <algorithm>
#include <chrono>

#include "kit/kit.h"
#include "kit/kit_state.h"

namespace kit {

// Turns steady nanosecond readings into retrace periods and ticks, fits the picture into an output
// by whole factors, scales mouse motion down and emits single lines of text. State lives only in
// the clock's starting reading and the motion scaler's carry.
std::int64_t steadyNanos() {
  const auto since = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
}

// now_ is declared before start_, so it is already set when start_ takes its reading; keep that
// member order.
RetraceClock::RetraceClock(TimeSource now) : now_(std::move(now)), start_(now_()) {}

std::int64_t RetraceClock::elapsed() const { return now_() - start_; }

std::int64_t RetraceClock::current() const { return elapsed() * RetracesPerSecond / NanosPerSecond; }

// Microseconds first, so the product stays far inside 64 bits for any run's length.
std::int64_t RetraceClock::ticks() const {
  constexpr std::int64_t NanosPerMicro = 1000;
  constexpr std::int64_t MicrosPerMs = 1000;
  return elapsed() / NanosPerMicro * TicksPerMs / MicrosPerMs;
}

std::int64_t RetraceClock::startOf(std::int64_t retrace) {
  // Rounds up: period 1 starts at 16,666,667 ns, which current() maps to 1, while one nanosecond
  // earlier still gives 0.
  return (retrace * NanosPerSecond + RetracesPerSecond - 1) / RetracesPerSecond;
}

int windowScale(int areaWidth, int areaHeight) {
  return std::max(1, std::min(areaWidth / ScreenWidth, areaHeight / ScreenHeight));
}

PictureFit fitPicture(int outputWidth, int outputHeight) {
  const int scale = windowScale(outputWidth, outputHeight);
  const int width = ScreenWidth * scale;
  const int height = ScreenHeight * scale;
  // A 1920 x 1080 output gets scale 2 and a 1280 x 960 picture at (320, 60); an output smaller
  // than the picture gets negative offsets.
  return {scale, (outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

int MotionScaler::take(int delta, int scale) {
  // Integer division truncates toward zero, so the carry keeps the sign of the motion still owed.
  const long long total = static_cast<long long>(carry_) + delta;
  const long long moved = total / scale;
  // At scale 3, motions of 2, 2 and -4 return 0, 1 and -1, ending with no carry. The scale must
  // not be zero.
  carry_ = static_cast<int>(total - moved * scale);
  return static_cast<int>(moved);
}

void writeConsoleLine(std::FILE* stream, std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

void drawNoticeLine(std::span<std::uint32_t> frame, std::string_view text) {
  constexpr std::uint32_t Ink = 0xFFFFFFFF, Paper = 0xFF800000;
  constexpr int Height = 16, Columns = ScreenWidth / 8;
  if (frame.size() < std::size_t(ScreenWidth) * Height) return;
  const auto& font = builtinFont();
  // Capping the height at 15 keeps the glyph inside the strip, whose top row stays blank.
  const int glyphHeight = std::min<int>(font[1], Height - 1);
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const std::size_t column = std::size_t(x / 8);
      // The unsigned cast keeps codes above 127 from becoming negative font indexes.
      const auto code =
          column < text.size() && int(column) < Columns ? static_cast<unsigned char>(text[column]) : ' ';
      const int line = y - 1;
      // Each code occupies 16 bytes after a two-byte header, with bit 7 leftmost: x = 10 reads bit
      // 5 of column 1.
      const bool set = line >= 0 && line < glyphHeight &&
                       ((font[2 + 16 * std::size_t(code) + std::size_t(line)] >> (7 - x % 8)) & 1);
      frame[std::size_t(y) * ScreenWidth + std::size_t(x)] = set ? Ink : Paper;
    }
  }
}

}  // namespace kit
