// quillmere-data: checks a data directory the way the game reads it, exports its files for editors
// (PNG, GIMP palette, Tiled map and tileset) and imports them back, byte for byte.
#include <CLI/CLI.hpp>

#include <exception>
#include <iostream>

#include "app/help_layout.h"
#include "kit/kit.h"
#include "tools/common/atomic_write.h"
#include "tools/common/formats.h"
#include "tools/common/tool_error.h"
#include "tools/data/check.h"
#include "tools/data/export.h"
#include "tools/data/import.h"
#include "tools/data/world_source.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

// Builds the command line with CLI11, runs the one subcommand that was parsed and turns the
// outcome into an exit status. Arguments land in locals of runTool: dir and out serve check and
// export, and one ImportOptions serves the import kinds, so once parsing is done the if chain only
// asks which subcommand was named. Most import kinds hand back bytes or lists that runTool then
// writes, while export and import all are given the output path themselves. Parsing has its own
// try block, so a bad command line and failed work end with different statuses.
constexpr const char* Description =
    "The Quillmere data tools.\n"
    "  check DIR            lists every problem the game would meet in the data directory DIR (or an\n"
    "                       export of one, or a .zip of either), one a line: errors (the game would\n"
    "                       end) and warnings (it would look wrong). Exit 1 on errors.\n"
    "  export DIR OUT       writes the data as PNG pictures in the game's palette, a GIMP palette, font\n"
    "                       sheets, a Tiled map (demo.tmj) with its tileset (demo.tsj), and map.png.\n"
    "  import KIND IN OUT   turns one exported or edited file back into the game's data file:\n"
    "      sprite IN.png OUT.spr        cursor IN.png OUT.mos         picture IN.png OUT.pcx\n"
    "      palette IN.gpl OUT.pal       font IN.png OUT.fon           map IN.tmj|IN.tmx OUT.map\n"
    "      tileset IN.tsj|IN.tsx DIR    (writes DIR/demo.lis and DIR/solids.txt)\n"
    "      all EXPORT_DIR DATA_DIR      (every file export wrote)\n"
    "  Pictures must be indexed PNGs; their indices are the game's colours. A font sheet's set bits are\n"
    "  colours 1 and 3. Maps must use the tileset export made, without flipped tiles, at most 96 x 96.\n"
    "  Every file is written aside and renamed into place, so a failed write leaves the old file whole.\n"
    "Exit status: 0 done (check: no errors), 1 check found errors or the input or output was refused,\n"
    "2 a bad command line.";

// Distinct from the 1 that failed work returns, so a script can tell a mistyped command from
// refused data.
constexpr int UsageStatus = 2;

// The bytes are complete before this is called, so an importer that throws does so before the
// output file is touched.
void write(const fs::path& file, const FileBytes& bytes) { formats::writeFile(file, bytes); }

// One object backs the import kinds together. Just one kind can be parsed in a run, so their
// bindings to the same fields never compete. An empty string or list means the option was not
// given.
struct ImportOptions {
  std::string in, out;
  std::string palette;
  // Either empty or exactly two numbers, x then y; expected(2) on the option holds this.
  std::vector<int> hot;
  std::vector<int> glyph;

  // The palette file is read here and not while parsing, so a file that cannot be read is reported
  // as failed work (1) and not as a usage error (2).
  std::optional<GamePalette> gamePalette() const {
    if (palette.empty()) return std::nullopt;
    return readGamePalette(palette);
  }
};

// CLI11 keeps references to options.in and options.out and fills them during app.parse, so the
// options object must outlive that call.
CLI::App* importKind(CLI::App& import, const char* name, const char* help, ImportOptions& options) {
  CLI::App* kind = import.add_subcommand(name, help);
  kind->add_option("in", options.in, "the file to read")->required();
  kind->add_option("out", options.out, "the file (or directory) to write")->required();
  return kind;
}

}  // namespace

// The command line; main below only enters the namespace.
int runTool(int argc, char** argv) {
  CLI::App app(Description, "quillmere-data");
  useManualHelp(app);
  // Exactly one subcommand must be named. With none, parsing throws, so the chain of ifs below
  // cannot fall through to a silent 0.
  app.require_subcommand(1);
  std::string dir, out;

  CLI::App* check = app.add_subcommand("check", "list every problem the game would meet in a data directory");
  check->add_option("dir", dir, "the data directory")->required();

  CLI::App* exportCommand = app.add_subcommand("export", "write the data directory's files for editors");
  exportCommand->add_option("dir", dir, "the data directory")->required();
  exportCommand->add_option("out", out, "where the exported files go")->required();

  ImportOptions options;
  // The kinds are subcommands of import with the same rule of exactly one, so "import" alone is a
  // usage error too.
  CLI::App* import = app.add_subcommand("import", "turn an exported or edited file back into a data file");
  import->require_subcommand(1);
  CLI::App* sprite = importKind(*import, "sprite", "an indexed PNG to a sprite file", options);
  CLI::App* cursor = importKind(*import, "cursor", "a 16 x 24 indexed PNG to a cursor file", options);
  CLI::App* picture = importKind(*import, "picture", "an indexed PNG to a PCX picture (stat2.pcx)", options);
  CLI::App* palette =
      importKind(*import, "palette", "a GIMP palette of 256 colours to a palette file", options);
  CLI::App* font = importKind(*import, "font", "a font sheet to a font file", options);
  CLI::App* tileset =
      importKind(*import, "tileset", "the exported tileset to demo.lis and solids.txt", options);
  CLI::App* map = importKind(*import, "map", "a Tiled map to demo.map", options);
  CLI::App* all = importKind(*import, "all", "a whole export directory to a data directory", options);
  for (CLI::App* kind : {sprite, cursor}) {
    kind->add_option("--palette", options.palette, "a palette file (.pal) the picture's colours must match")
        ->type_name("FILE");
  }
  // This option fills the same field as the one above but has its own help text, because for a
  // picture the palette also goes into the output.
  picture
      ->add_option(
          "--palette", options.palette,
          "a palette file (.pal) the picture's colours must match, written into the PCX as its palette "
          "(otherwise the picture's own colours are)")
      ->type_name("FILE");
  // A single number after --hot fails in the parser, which is why hot[0] and hot[1] can be read
  // below once the list is known not to be empty.
  cursor->add_option("--hot", options.hot, "the hot spot (otherwise the picture's own note)")
      ->expected(2)
      ->type_name("X Y");
  font->add_option("--glyph", options.glyph, "the glyph width and height (otherwise the sheet's note)")
      ->expected(2)
      ->type_name("W H");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : UsageStatus;  // help asked for, or a usage error
  }
  try {
    if (check->parsed()) {
      mountGivenWorld(dir);  // an export or a zip is checked as the world it converts to
      return runCheck(dir, std::cout, std::cerr);
    }
    if (exportCommand->parsed()) return runExport(dir, out, std::cerr);
    if (sprite->parsed()) write(options.out, importSprite(options.in, options.gamePalette()));
    if (cursor->parsed()) {
      // No --hot gives nullopt, and the picture's own note decides; "--hot 3 5" gives HotSpot{3,
      // 5}.
      const auto hot =
          options.hot.empty() ? std::nullopt : std::optional(HotSpot{options.hot[0], options.hot[1]});
      write(options.out, importCursor(options.in, hot, options.gamePalette()));
    }
    if (picture->parsed()) write(options.out, importPicture(options.in, options.gamePalette()));
    if (palette->parsed()) write(options.out, importPalette(options.in));
    if (font->parsed()) {
      const auto size =
          options.glyph.empty() ? std::nullopt : std::optional(GlyphSize{options.glyph[0], options.glyph[1]});
      write(options.out, importFont(options.in, size));
    }
    if (tileset->parsed()) {
      // Read before the directory is created, so a refused tileset leaves no new directory behind.
      const TileLists lists = importTileset(options.in);
      fs::create_directories(options.out);
      // Both lists describe the same tiles, so they are gathered first and put in place by a
      // single commit.
      formats::FileBatch both;
      both.add(fs::path(options.out) / "demo.lis", lists.tileList);
      both.add(fs::path(options.out) / "solids.txt", lists.solidList);
      both.commit();
    }
    if (map->parsed()) write(options.out, importMap(options.in));
    if (all->parsed()) {
      const int written = importAll(options.in, options.out);
      std::cerr << "import: " << written << " files written\n";
    }
  } catch (const std::exception& error) {
    // The message may quote paths and pieces of the input, so it goes through kit::printable
    // before it is shown.
    std::cerr << "quillmere-data: " << kit::printable(error.what()) << '\n';
    return 1;
  }
  // Reached by the import kinds only; check and export have already returned a status of their
  // own.
  return 0;
}

}  // namespace quillmere

int main(int argc, char** argv) {
  kit::openStandardDescriptors();
  return quillmere::runTool(argc, argv);
}
