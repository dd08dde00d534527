// The sprite catalogue: tile list, tile images, hero frames, solid list and the solid flag of each tile.
#include "world/sprite_catalogue.h"

#include <string>
#include <vector>

#include "world/raw_image.h"
#include "world/text_number_reader.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

std::string tileDetail(std::size_t index) { return "tile " + std::to_string(index); }
std::string fileDetail(std::size_t index) { return "file " + std::to_string(index); }

// The tile list into TileFileNumbers; with a collecting sink, the line of each entry into lines.
bool readTileList(ProblemSink& sink, std::vector<int>& lines) {
  auto reader = openValues(TileListFileName, sink);
  if (!reader) return false;
  const bool read =
      readValues(*reader, 0, TileCount, sink, tileDetail, [&](std::size_t t, std::int16_t value) {
        world().TileFileNumbers[int(t)] = value;
        if (sink.collects()) lines.push_back(reader->line());
        return true;
      });
  if (read) noteUnreadText(*reader, sink);
  return read;
}

bool readSolidList(ProblemSink& sink) {
  auto reader = openValues(SolidListFileName, sink);
  if (!reader) return false;
  const bool read =
      readValues(*reader, 0, TileFileCount, sink, fileDetail, [](std::size_t n, std::int16_t value) {
        world().SolidByFileNumber[int(n)] = value;
        return true;
      });
  if (read) noteUnreadText(*reader, sink);
  return read;
}

// A file number outside the solid list ends the game here, after every sprite file has been loaded.
void setSolidFlags(CatalogueRead& read, const std::vector<int>& lines, ProblemSink& sink) {
  auto& w = world();
  for (int t = 0; t < TileCount; ++t) {
    const int fileNumber = w.TileFileNumbers[t];
    if (fileNumber < 0 || fileNumber > LastTileFileNumber) {
      const std::string place = tileDetail(std::size_t(t));
      const int line = sink.collects() ? lines[std::size_t(t)] : 0;
      sink.report({TileListFileName, line, "value " + std::to_string(t + 1) + " (" + place + ")",
                   "file number " + std::to_string(fileNumber) + " is outside 0.." +
                       std::to_string(LastTileFileNumber),
                   Severity::Error, place});
    } else if (read.solids) {
      w.SolidFlags[t] = w.SolidByFileNumber[fileNumber];
    }
  }
}

}  // namespace

CatalogueRead loadSpriteCatalogue(ProblemSink& sink) {
  auto& w = world();
  CatalogueRead read;
  std::vector<int> lines;
  read.tileList = readTileList(sink, lines);
  if (read.tileList) {
    for (int t = 0; t < TileCount; ++t)
      read.tiles[t] = loadSprite(tileFileName(w.TileFileNumbers[t]), w.TileBank[t], sink);
  }
  for (int frame = 1; frame <= HeroFrameCount; ++frame) {
    read.heroFrames[frame - 1] = loadSprite(heroFrameFileName(frame), w.HeroFrames[frame - 1], sink);
  }
  read.solids = readSolidList(sink);
  if (read.tileList) setSolidFlags(read, lines, sink);
  return read;
}

void loadSpriteCatalogue() {
  FirstErrorEnds sink;
  loadSpriteCatalogue(sink);
}

}  // namespace quillmere
