// The sprite catalogue: tile list, tile images, hero frames, solid list and the solid flag of each tile.
#include "world/sprite_catalogue.h"

#include <string>

#include "world/raw_image.h"
#include "world/text_number_reader.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

void readTileList() {
  TextNumberReader reader(TileListFileName);
  for (int t = 0; t < TileCount; ++t) world().TileFileNumbers[t] = reader.next();
}

void loadTileImages() {
  auto& w = world();
  for (int t = 0; t < TileCount; ++t) loadSprite(tileFileName(w.TileFileNumbers[t]), w.TileBank[t]);
}

void loadHeroFrames() {
  for (int frame = 1; frame <= HeroFrameCount; ++frame) {
    loadSprite(heroFrameFileName(frame), world().HeroFrames[frame - 1]);
  }
}

void readSolidList() {
  TextNumberReader reader(SolidListFileName);
  for (int n = 0; n < TileFileCount; ++n) world().SolidByFileNumber[n] = reader.next();
}

void setSolidFlags() {
  auto& w = world();
  for (int t = 0; t < TileCount; ++t) {
    const int fileNumber = w.TileFileNumbers[t];
    if (fileNumber < 0 || fileNumber >= TileFileCount) {
      throw RunError(std::string(TileListFileName) + ": tile " + std::to_string(t) + ": file number " +
                     std::to_string(fileNumber) + " is outside 0.." + std::to_string(TileFileCount - 1));
    }
    w.SolidFlags[t] = w.SolidByFileNumber[fileNumber];
  }
}

}  // namespace

std::string tileFileName(int tileFileNumber) { return "tiles\\" + std::to_string(tileFileNumber) + ".spr"; }

std::string heroFrameFileName(int frame) { return "char\\wizard" + std::to_string(frame) + ".spr"; }

void loadSpriteCatalogue() {
  readTileList();
  loadTileImages();
  loadHeroFrames();
  readSolidList();
  setSolidFlags();
}

}  // namespace quillmere
