// The graphics and mouse kit: every drawing, palette, page, pointer, console and file operation the game
// uses. All of it is done in software on two 640 x 480 byte pages; a Backend only presents and feeds input.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/backend.h"
#include "kit/run_error.h"

namespace kit {

inline constexpr int ScreenWidth = 640;
inline constexpr int ScreenHeight = 480;
inline constexpr int ModeReplace = 1;            // draw mode 1: pixels replaced
inline constexpr int TextVideoMode = 3;          // the BIOS colour text mode the game is started from
inline constexpr int GraphicsVideoMode = 0x101;  // the 640 x 480 x 256 mode
inline constexpr int PaletteBytes = 768;         // 256 colours x 6-bit red, green, blue
inline constexpr int FontBytes = 4098;           // glyph width, glyph height, 256 glyphs x 16 row bytes
inline constexpr int CursorBytes = 386;          // hot spot x, y, then 24 rows of 16 pixels
inline constexpr int CursorWidth = 16;
inline constexpr int CursorHeight = 24;
inline constexpr int CursorTransparent = 255;

struct Rect {
  int x1, y1, x2, y2;  // inclusive corners
};

// A PixelBlock in memory: word width - 1, word height - 1 (16-bit little-endian), then the pixels row by
// row. The span bounds what may be read: a block whose header claims more than the span holds draws nothing.
using Block = std::span<const std::uint8_t>;
// Bytes the kit reads and never keeps or writes: a palette, a font image, a cursor image, a file's contents.
using ByteView = std::span<const std::uint8_t>;

// Connecting the kit to a platform. attach resets every piece of kit state to its power-on value.
void attach(Backend& backend);
void detach();

// Adapter and video modes.
int detectCard();
int setMode640x480();
int readBiosVideoMode();
void setBiosVideoMode(int mode);

// The 6-bit DAC.
int setPalette(ByteView palette, int first, int last);
void fadePalette(ByteView palette, int first, int last, int step);

// Pages, clip rectangle, retrace.
void setView(int x1, int y1, int x2, int y2);
void setDrawPage(int page);
void showPage(int x, int y, int page);
void waitRetrace(int count);

// Drawing on the draw page, clipped to the view.
void putBlock(int mode, int x, int y, Block block);
void putSprite(int mode, int colour, int x, int y, Block block);
int blockHitTest(int colour, int xA, int yA, int xB, int yB, Block blockA, Block blockB);
// One put of a batch: a block at (x, y), drawn whole (putBlock) or without its pixels of one colour
// (putSprite).
inline constexpr int Opaque = -1;
struct Put {
  int x, y;
  Block block;
  int transparent = Opaque;  // the colour left out, or Opaque
};
// Draws the puts exactly as putBlock and putSprite would draw them one after the other. A batch of
// blocks of the tiles' size laid on one grid (and up to two keyed ones of that size off it, as the hero
// among the tiles), with at most four keyed blocks over a cell's last opaque one, is composed a grid cell
// at a time: each pixel of the page is written once, and what lies under an opaque block put later, or
// under rows of a cell's top block that hold no key pixel, is not read at all. Any other batch is drawn
// one put at a time.
void putBlocks(std::span<const Put> puts);
void drawFrame(int mode, int colour, int x1, int y1, int x2, int y2);
void fillBox(int mode, int colour, int x1, int y1, int x2, int y2);
void drawText(int mode, int foreground, int background, std::string_view text, int x, int y);
int setFont(ByteView font);
void restoreDefaultFont();
int drawPcxFile(int mode, int x, int y, std::string_view name);
void copyBytes(ByteView source, std::span<std::uint8_t> destination, std::int32_t count);

// The mouse pointer, which the kit moves and draws itself.
int detectMouse();
void startMouse();
void stopMouse();
void showPointer();
void hidePointer();
void readPointer(std::int16_t& x, std::int16_t& y, std::int16_t& buttons);
void setPointerRange(int x1, int y1, int x2, int y2);
void placePointer(int x, int y);
int setCursorImage(ByteView image);
void useDefaultCursor();

// Giving up the processor between polls: until input arrives or the next retrace.
void idle();

// The text console and its keyboard.
void printLine(std::string_view line);
void printError(std::string_view line);
bool keyAvailable();
void readKey();
void flushKeys();
bool consoleInteractive();
// The key wait after a pause that the game leaves out on a console that is not interactive: nothing is
// waited for, but a recording shows the key, so that its replay reaches the same end.
void keyWaitSkipped(int pauseMs);
void pause(int milliseconds);

// Data files, named as the game names them ("tiles\7.spr") relative to the data root.
// No file of the data set comes near this size (the largest, the status picture, is a few hundred KiB);
// anything larger, like anything that is not a regular file, is refused before a byte is read.
inline constexpr std::uintmax_t DataFileLimit = 64u << 20;

// A whole file, or the cause it could not be read: "missing", "a dangling link", "permission denied",
// "not a regular file (...)", "larger than ...".
struct FileRead {
  std::optional<std::vector<std::uint8_t>> bytes;
  std::string problem;
  bool missing = false;  // nothing of that name (a dangling link is something)
};
// Any regular file at most `limit` bytes long; never blocks on a FIFO, never reads a device.
FileRead readRegularFile(const std::filesystem::path& path, std::uintmax_t limit);

// A folder held in memory (a world unpacked from an archive or converted from an editor's files): files
// by relative name, with '/' between folders. Mounted at a path, it answers every read under that path,
// so the game and the tools read it as they read a folder on disk; nothing is ever written into it.
using MemoryFolder = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;
void mountMemoryFolder(const std::filesystem::path& at, std::shared_ptr<const MemoryFolder> files);
void unmountMemoryFolder(const std::filesystem::path& at);
// The memory folder mounted at `path` or above it, with `path`'s name inside it; nullptr when none is.
std::shared_ptr<const MemoryFolder> memoryFolderOf(const std::filesystem::path& path, std::string& relative);

void setDataRoot(std::filesystem::path root);
// Whether the data under the data root was replaced since the last call (a watcher found the world
// changed, and clean): the game then loads it again.
bool takeDataChange();
// Said by the watcher once the new data is in place.
void announceDataChange();
// Where a missing file the game creates is made instead of the data root (empty: the data root itself).
void setCreatedRoot(std::filesystem::path root);
// Off for a check of the data: a missing file the game would create is never made, only looked into.
void setCreatesFiles(bool creates);
// "tiles/7.spr" for the game's "tiles\7.spr": the name with the host separator, relative to a data root.
std::string hostRelative(std::string_view name);
std::filesystem::path hostPath(std::string_view name);
// The whole file; a file that cannot be read is a RunError naming it and the cause.
std::vector<std::uint8_t> readDataFile(std::string_view name);
// The whole file or the cause it could not be read; counted as an opening of it.
FileRead openDataFile(std::string_view name);
// As openDataFile, but a missing file is created empty and reads as no bytes, with `missing` set; with
// file creation off, one that could be created reads so and one that could not is the failure it would be.
FileRead openOrCreateDataFile(std::string_view name);
// The file as openDataFile would find it, without counting a read.
FileRead probeDataFile(std::string_view name);

// Descriptors 0, 1 and 2 open, on the null device where they were closed: called first thing, so that no
// file (the display connection, a file being written) is given a standard descriptor and then receives
// what is printed or read there.
void openStandardDescriptors();

// Text for a message: control characters and DEL as \xNN escapes, so that bytes of bad input cannot
// move the cursor, retitle or clear the terminal the message is printed on.
std::string printable(std::string_view text);
// A short quotation of bad input for a message: its first bytes as printable() shows them, and "..." with
// the whole length when there is more, so that a huge token is never echoed whole.
std::string excerpt(std::string_view text);
// What a command-line parser's complaint (which quotes the refused arguments) prints: the complaint as
// printable() shows it, then the hint to ask for --help.
std::string usageFailureText(std::string_view complaint);

}  // namespace kit
