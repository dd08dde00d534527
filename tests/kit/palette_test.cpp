// Video modes, pages and the retrace, the DAC loads and the fades.
#include <numeric>

#include "tests/kit/kit_fixture.h"

namespace kit_test {
namespace {

using Dac = std::array<std::uint8_t, kit::PaletteBytes>;

// A palette of colour c = (c % 64, 63 - c % 64, c / 4).
std::vector<std::uint8_t> testPalette() {
  std::vector<std::uint8_t> p(kit::PaletteBytes);
  for (int c = 0; c < 256; ++c) {
    // Each part stays within 0 to 63, so a load that keeps six bits changes nothing and tests can
    // compare DAC bytes with the palette directly. Colour 100 becomes (36, 27, 25).
    p[3 * c] = std::uint8_t(c % 64);
    p[3 * c + 1] = std::uint8_t(63 - c % 64);
    p[3 * c + 2] = std::uint8_t(c / 4);
  }
  return p;
}

// The expected DAC at intensity k, multiplied before the division and cut down: 63 at k = 128
// gives 8064 / 256 = 31. k = 256 returns the palette exactly and k = 0 gives black.
Dac scaled(const std::vector<std::uint8_t>& palette, int k) {
  Dac d{};
  for (int i = 0; i < kit::PaletteBytes; ++i) d[i] = std::uint8_t(palette[i] * k / 256);
  return d;
}

// Every DAC load of the fade, in order: each load waits a retrace first, so the DAC seen at retrace
// n + 1 is load n, and the last load is what remains.
std::vector<Dac> loadsOf(FakeBackend& backend, const std::function<void()>& run) {
  // Drops retraces recorded earlier in the test, which would otherwise count as loads.
  backend.dacAtRetrace.clear();
  run();
  // The first entry is the DAC from before any load, so it is skipped. For two loads the records
  // are {old, load 1}, and load 2 is read from the state afterwards. With no retrace at all the
  // result is empty.
  std::vector<Dac> loads(backend.dacAtRetrace.begin() + (backend.dacAtRetrace.empty() ? 0 : 1),
                         backend.dacAtRetrace.end());
  if (!backend.dacAtRetrace.empty()) loads.push_back(kit::state().dac);
  return loads;
}

TEST(KitModes, DetectionAndAFailedModeSet) {
  // Uses its own backend instead of KitTest, whose SetUp requires the mode set to succeed.
  FakeBackend backend;
  backend.display = false;
  backend.mouse = false;
  backend.opens = false;
  kit::attach(backend);
  EXPECT_EQ(kit::detectCard(), 0);
  EXPECT_EQ(kit::detectMouse(), 0);
  EXPECT_EQ(kit::setMode640x480(), 0);
  EXPECT_FALSE(kit::state().graphics);
  EXPECT_EQ(kit::readBiosVideoMode(), kit::TextVideoMode);
  // Changed after attach, so the two checks below show that detection asks the backend again on
  // each call.
  backend.display = backend.mouse = true;
  EXPECT_EQ(kit::detectCard(), 1);
  EXPECT_EQ(kit::detectMouse(), 1);
  kit::detach();
  EXPECT_THROW(kit::state(), kit::RunError);
}

TEST_F(KitTest, AttachStartsFreshAndTheModeSetClearsEverything) {
  EXPECT_EQ(kit::readBiosVideoMode(), kit::GraphicsVideoMode);
  // Dirties a page, the draw page, the view and the DAC, so that the second mode set has something
  // to clear.
  kit::fillBox(kit::ModeReplace, 8, 0, 0, 639, 479);
  kit::setDrawPage(1);
  kit::setView(1, 1, 2, 2);
  kit::setPalette(testPalette(), 0, 255);
  ASSERT_EQ(kit::setMode640x480(), 1);
  const auto& s = kit::state();
  for (const auto& page : s.pages)
    EXPECT_TRUE(std::all_of(page.begin(), page.end(), [](auto v) { return v == 0; }));
  EXPECT_EQ(s.dac, Dac{});
  EXPECT_EQ(s.view.x1, 0);
  EXPECT_EQ(s.view.y2, 479);
  EXPECT_EQ(s.drawPage, 0);
  EXPECT_EQ(s.shownPage, 0);

  // Attaching again without a detach must drop graphics mode and the load already counted above.
  kit::attach(backend);
  EXPECT_FALSE(kit::state().graphics);
  EXPECT_EQ(kit::state().videoMode, kit::TextVideoMode);
  EXPECT_EQ(kit::state().font, kit::builtinFont());
  EXPECT_EQ(kit::state().pointer.image, kit::defaultArrow());
  EXPECT_EQ(kit::state().stats.paletteLoads, 0);
}

TEST_F(KitTest, LeavingGraphicsLetsTheBackendSeeTheLastPictureThenClosesIt) {
  kit::setBiosVideoMode(kit::TextVideoMode);
  // Comparing the whole list fixes the order as well as the number of calls.
  EXPECT_EQ(backend.calls, (std::vector<std::string>{"displayEnding", "closeDisplay"}));
  EXPECT_FALSE(kit::state().graphics);
  EXPECT_EQ(kit::readBiosVideoMode(), kit::TextVideoMode);
  kit::setBiosVideoMode(7);  // already in a text mode: nothing to close
  EXPECT_EQ(backend.calls.size(), 2u);
  EXPECT_EQ(kit::readBiosVideoMode(), 7);
}

TEST_F(KitTest, ShowPageAndRetracesAreCounted) {
  kit::waitRetrace(3);
  kit::waitRetrace(0);
  EXPECT_EQ(kit::state().stats.retraces, 3);
  EXPECT_EQ(backend.dacAtRetrace.size(), 3u);
  kit::showPage(0, 0, 1);
  EXPECT_EQ(kit::state().shownPage, 1);
  EXPECT_EQ(kit::state().stats.framesShown, 1);
  EXPECT_EQ(kit::state().stats.retraces, 3);  // showing does not wait
  EXPECT_EQ(backend.calls, std::vector<std::string>{"frameShown"});
}

TEST_F(KitTest, SetPaletteLoadsTheNamedColoursOnly) {
  const auto palette = testPalette();
  EXPECT_EQ(kit::setPalette(palette, 10, 12), 1);
  // A reference to the live state, so the checks after the second load see the new bytes too.
  const auto& dac = kit::state().dac;
  for (int i = 0; i < kit::PaletteBytes; ++i) {
    // Colours 10 to 12 take bytes 3 * 10 = 30 up to 3 * 12 + 2 = 38.
    EXPECT_EQ(dac[i], 30 <= i && i < 39 ? palette[i] : 0) << "byte " << i;
  }
  EXPECT_EQ(kit::state().stats.paletteLoads, 1);
  EXPECT_EQ(kit::state().stats.retraces, 1);
  // Only six bits of each byte reach the DAC; three bytes are enough for colour 0.
  const std::vector<std::uint8_t> bright{0xFF, 0x40, 0x7F};
  EXPECT_EQ(kit::setPalette(bright, 0, 0), 1);
  EXPECT_EQ(dac[0], 63);
  // The high bits are dropped, not clamped: 0x40 becomes 0, where clamping would give 63.
  EXPECT_EQ(dac[1], 0);
  EXPECT_EQ(dac[2], 63);
}

TEST_F(KitTest, SetPaletteRefusesABadRange) {
  const auto palette = testPalette();
  struct Case {
    int first, last;
    std::size_t bytes;
  };
  // In order: a negative first, last before first, last beyond 255, one byte short of 256 * 3, two
  // bytes where colour 0 needs three, and both ends out of range.
  const Case cases[] = {{-1, 10, 768}, {5, 4, 768}, {0, 256, 768}, {0, 255, 767}, {0, 0, 2}, {300, 300, 768}};
  for (const auto& c : cases) {
    EXPECT_EQ(kit::setPalette(std::span(palette).first(c.bytes), c.first, c.last), 0)
        << c.first << ".." << c.last << " from " << c.bytes << " bytes";
    // The fade's result is not checked here; the untouched DAC and counters after the loop show
    // that it was refused.
    kit::fadePalette(std::span(palette).first(c.bytes), c.first, c.last, 16);
  }
  EXPECT_EQ(kit::state().dac, Dac{});
  EXPECT_EQ(kit::state().stats.paletteLoads, 0);
  EXPECT_EQ(kit::state().stats.retraces, 0);
}

TEST_F(KitTest, FadesLoadEachIntensityOnceAtARetrace) {
  const auto palette = testPalette();
  struct Case {
    int step;
    std::vector<int> intensities;  // k of each load, 256 = the exact palette
  };
  // Positive steps count up from 0 and negative ones down from 256, leaving out the starting value
  // and clamping the last: -100 gives 156, 56, then -44 held at 0. Step 0 is one exact load.
  const Case cases[] = {
      {-16, {240, 224, 208, 192, 176, 160, 144, 128, 112, 96, 80, 64, 48, 32, 16, 0}},
      {16, {16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 256}},
      {128, {128, 256}},
      {-100, {156, 56, 0}},
      {100, {100, 200, 256}},
      {0, {256}},
      {256, {256}},
      {-256, {0}},
      {-1000, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("step " + std::to_string(c.step));
    // The counter runs on from case to case, so only the difference belongs to this fade.
    const int loadsBefore = kit::state().stats.paletteLoads;
    const auto loads = loadsOf(backend, [&] { kit::fadePalette(palette, 0, 255, c.step); });
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same i.
    ASSERT_EQ(loads.size(), c.intensities.size());
    for (std::size_t i = 0; i < loads.size(); ++i)
      EXPECT_EQ(loads[i], scaled(palette, c.intensities[i])) << "load " << i;
    EXPECT_EQ(kit::state().stats.paletteLoads - loadsBefore, int(c.intensities.size()));
  }
}

TEST_F(KitTest, FadesStartFromTheGivenPaletteNotTheDac) {
  const auto palette = testPalette();
  // Fills the DAC with 63s, so a fade that started from its contents would miss the expected
  // values.
  std::vector<std::uint8_t> other(kit::PaletteBytes, 63);
  kit::setPalette(other, 0, 255);
  const auto fadeIn = loadsOf(backend, [&] { kit::fadePalette(palette, 0, 255, 128); });
  ASSERT_EQ(fadeIn.size(), 2u);
  EXPECT_EQ(fadeIn[0], scaled(palette, 128));
  EXPECT_EQ(fadeIn[1], scaled(palette, 256));
  // Out to black and in again gives back exactly the palette.
  kit::fadePalette(palette, 0, 255, -16);
  EXPECT_EQ(kit::state().dac, Dac{});
  kit::fadePalette(palette, 0, 255, 16);
  // Exact despite the rounding on the way, since the last load is at 256 and is scaled from the
  // palette passed in, not from the black DAC.
  EXPECT_TRUE(std::equal(palette.begin(), palette.end(), kit::state().dac.begin()));
}

TEST_F(KitTest, FadeOfPartOfThePaletteLeavesTheRestAlone) {
  const auto palette = testPalette();
  kit::setPalette(palette, 0, 255);
  // Loads at 128 and then 0, so colours 100 and 101, bytes 300 to 305, end black.
  kit::fadePalette(palette, 100, 101, -128);
  const auto& dac = kit::state().dac;
  for (int i = 0; i < kit::PaletteBytes; ++i)
    EXPECT_EQ(dac[i], 300 <= i && i < 306 ? 0 : palette[i]) << "byte " << i;
}

}  // namespace
}  // namespace kit_test
