// The numbered data file names.
#include "world/data_files.h"

namespace quillmere {

// Builds the numbered names by plain concatenation, without a range check or zero padding, so a
// negative number keeps its minus sign.
std::string tileFileName(int tileFileNumber) {
  return std::string(TileFolder) + "\\" + std::to_string(tileFileNumber) + ".spr";
}

std::string heroFrameFileName(int frame) {
  return std::string(HeroFolder) + "\\wizard" + std::to_string(frame) + ".spr";
}

std::string cursorFileName(int cursorId) { return "mouse" + std::to_string(cursorId) + ".mos"; }

}  // namespace quillmere
