// loadCursor: 386 values into CursorImage and the pointer, whatever the layout of the file, and its
// failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "world/cursor_file.h"
#include "world_fixture.h"

using namespace quillmere;

namespace {

// Makes a full file's worth of values that all fit in a byte. The pixels begin 255, 1, 2, 255, 4,
// 5, so a picture shifted by one value would not compare equal.
std::vector<int> cursorValues(int hotX, int hotY) {
  std::vector<int> values{hotX, hotY};
  for (int i = 0; i < kit::CursorWidth * kit::CursorHeight; ++i) values.push_back(i % 3 == 0 ? 255 : i % 200);
  return values;
}

// Each value is narrowed to a byte, so the comparison means something only for values in 0..255.
std::vector<std::uint8_t> asBytes(const std::vector<int>& values) { return {values.begin(), values.end()}; }

std::vector<std::uint8_t> pointerImage() {
  const auto& image = kit::state().pointer.image;
  return {image.begin(), image.end()};
}

std::vector<std::uint8_t> cursorImage() { return {world().CursorImage.begin(), world().CursorImage.end()}; }

TEST_F(WorldFiles, OneValueALineAndOneLineOfCommasGiveTheSameImage) {
  kit::startMouse();
  const auto values = cursorValues(15, 23);
  write(cursorFileName(1), joined(values, "\r\n") + "\r\n");
  // The tail after the 386th value must stay unread: 999 does not fit in a byte and would make the
  // load fail.
  write(cursorFileName(2), joined(values, ",") + ",999,junk");
  loadCursor(1);
  EXPECT_EQ(cursorImage(), asBytes(values));
  EXPECT_EQ(pointerImage(), asBytes(values));
  EXPECT_TRUE(kit::state().pointer.visible);
  // Puts the default picture back, so that the next match can come only from loading cursor 2.
  kit::useDefaultCursor();
  loadCursor(2);
  loadCursor(2);
  EXPECT_EQ(pointerImage(), asBytes(values));
  EXPECT_EQ(timesRead("mouse2.mos"), 2);  // no cache: every call reads the file
}

TEST_F(WorldFiles, HotSpotBeyondTheImageKeepsTheOldPicture) {
  kit::startMouse();
  // Each pair is one step past the image in one direction: columns end at 15 and rows at 23, and
  // the test above shows that (15, 23) is accepted.
  for (auto [hotX, hotY] : {std::pair{16, 0}, {0, 24}}) {
    const auto values = cursorValues(hotX, hotY);
    write(cursorFileName(7), joined(values, ","));
    loadCursor(7);
    EXPECT_EQ(cursorImage(), asBytes(values));  // the refused bytes stay in CursorImage
    EXPECT_EQ(pointerImage(),
              std::vector<std::uint8_t>(kit::defaultArrow().begin(), kit::defaultArrow().end()));
    EXPECT_TRUE(kit::state().pointer.visible);
  }
}

TEST_F(WorldFiles, ValueOutsideAByteFailsThere) {
  kit::startMouse();
  kit::showPointer();
  // A filler that shows how far the load got before it failed.
  std::fill(world().CursorImage.begin(), world().CursorImage.end(), 0xAB);
  for (int bad : {256, -1}) {
    auto values = cursorValues(1, 1);
    // Index 9 is the tenth value, and the messages count from 1, hence "value 10". The nine values
    // before it are stored, and the filler at index 9 is still there.
    values[9] = bad;
    write("mouse3.mos", joined(values, ","));
    EXPECT_EQ(failure([] { loadCursor(3); }),
              "mouse3.mos: value 10: " + std::to_string(bad) + " is outside 0..255");
    const auto image = cursorImage();
    EXPECT_TRUE(std::equal(values.begin(), values.begin() + 9, image.begin()));
    EXPECT_EQ(image[9], 0xAB);
  }
  const auto values = cursorValues(1, 1);
  // One value short: 385 are written, so the 386th is the one missed. The negative number simply
  // becomes part of the file name.
  write(cursorFileName(-4), joined(std::vector<int>(values.begin(), values.end() - 1), ","));
  EXPECT_EQ(failure([] { loadCursor(-4); }), "mouse-4.mos: value 386: the file ends before it");
  EXPECT_EQ(failure([] { loadCursor(24); }), "mouse24.mos: cannot be opened: missing");
}

}  // namespace
