// A tiny backend of our own for the kit tests, and a fixture with the kit attached and in graphics mode.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kit/kit_state.h"

namespace kit_test {

// Records what the kit asked of it; input comes from an optional hook run on every pump.
class FakeBackend : public kit::Backend {
public:
  bool display = true;
  bool mouse = true;
  bool opens = true;
  std::vector<std::string> calls;  // displayEnding, closeDisplay, frameShown
  std::vector<std::array<std::uint8_t, kit::PaletteBytes>> dacAtRetrace;  // the DAC as each retrace came
  std::function<void()> onPump;
  bool pointerVisibleAtEnding = false;
  int pumps = 0;

  bool hasDisplay() override { return display; }
  bool openDisplay() override { return opens; }
  void closeDisplay() override { calls.push_back("closeDisplay"); }
  void displayEnding() override {
    calls.push_back("displayEnding");
    pointerVisibleAtEnding = kit::state().pointer.visible;
  }
  void frameShown() override { calls.push_back("frameShown"); }
  bool hasMouse() override { return mouse; }
  void pumpInput() override {
    ++pumps;
    if (onPump) onPump();
  }
  void waitRetrace() override { dacAtRetrace.push_back(kit::state().dac); }
  void idle() override {}
  void pauseMs(int) override {}
  void writeLine(std::string_view) override {}
  void writeError(std::string_view) override {}
  bool keyAvailable() override { return false; }
  void readKey() override {}
  void flushKeys() override {}
  bool consoleInteractive() override { return false; }
};

// A PixelBlock of width x height with the given pixels, row by row.
inline std::vector<std::uint8_t> makeBlock(int width, int height, const std::vector<std::uint8_t>& pixels) {
  std::vector<std::uint8_t> b(4 + pixels.size());
  b[0] = std::uint8_t((width - 1) & 0xFF);
  b[1] = std::uint8_t((width - 1) >> 8 & 0xFF);
  b[2] = std::uint8_t((height - 1) & 0xFF);
  b[3] = std::uint8_t((height - 1) >> 8 & 0xFF);
  std::copy(pixels.begin(), pixels.end(), b.begin() + 4);
  return b;
}

// A block whose pixel (x, y) is f(x, y).
template <typename F>
std::vector<std::uint8_t> makeBlockOf(int width, int height, F f) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) pixels.push_back(std::uint8_t(f(x, y)));
  }
  return makeBlock(width, height, pixels);
}

class KitTest : public ::testing::Test {
protected:
  FakeBackend backend;

  void SetUp() override {
    kit::attach(backend);
    ASSERT_EQ(kit::setMode640x480(), 1);
  }
  void TearDown() override { kit::detach(); }

  static std::uint8_t pixel(int page, int x, int y) {
    return kit::state().pages[page][y * kit::ScreenWidth + x];
  }
  static std::uint8_t pixel(int x, int y) { return pixel(kit::state().drawPage, x, y); }
  static void fillPage(int page, std::uint8_t value) { kit::state().pages[page].fill(value); }
};

}  // namespace kit_test
