// quillmere-replay: runs the game on the headless backend under a replay script and writes the console
// text, the last picture, optionally every shown frame, and a report of how the run ended.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <string>

#include <CLI/CLI.hpp>

#include "app/help_layout.h"
#include "kit/data_hash.h"
#include "kit/kit.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "kit/recorder.h"
#include "report/run_report.h"
#include "shell/shell.h"
#include "tools/data/tool_error.h"
#include "tools/data/world_source.h"
#include "tools/make-data/formats.h"
#include "tools/replay/png_file.h"
#include "tools/replay/report.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr int UsageStatus = 2;
// Five virtual minutes of film at a picture every retrace.
constexpr int DefaultMaxFrames = 18000;
// What the game creates (a missing palette or font) goes here inside --out, never into --data.
constexpr const char* CreatedFolder = "created";
constexpr std::uint32_t TextModeBlack = 0xFF000000u;  // the text mode shows no picture

struct Arguments {
  fs::path data;
  fs::path script;
  fs::path out;
  bool frames = false;
  std::int64_t maxVirtualMs = kit::DefaultMaxVirtualMs;
  int maxFrames = DefaultMaxFrames;
  bool noCard = false;
  bool noMouse = false;
};

// A problem with what the replay was asked to do, not with the game: status 2.
class UsageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

std::string readScriptText(const fs::path& path) {
  const kit::FileRead read = kit::readRegularFile(path, kit::DataFileLimit);
  if (!read.bytes) throw UsageError(path.string() + ": cannot be read: " + read.problem);
  return std::string(read.bytes->begin(), read.bytes->end());
}

// A script recorded on another data set still plays; the player is told its frames may differ.
void checkDataSet(const fs::path& script, const std::string& text, const fs::path& data) {
  const std::optional<std::string> recorded = kit::headerDataHash(text);
  if (!recorded) return;
  const std::string here = kit::dataSetHash(data);
  if (*recorded == here) return;
  std::cerr << "quillmere-replay: " << kit::printable(script.string()) << " was recorded on another data set ("
            << kit::printable(*recorded) << ", this one is " << here << "); replaying it anyway\n";
}

std::vector<kit::ScriptCommand> loadScript(const fs::path& path, const fs::path& data) {
  const std::string text = readScriptText(path);
  std::vector<kit::ScriptCommand> commands;
  try {
    commands = kit::parseScript(text);
  } catch (const kit::ScriptError& error) {
    throw UsageError(path.string() + ": " + error.what());
  }
  checkDataSet(path, text, data);
  return commands;
}

void writeText(const fs::path& path, const std::string& text) {
  try {
    formats::writeFile(path, text);
  } catch (const std::runtime_error& error) {
    throw OutputError(error.what());
  }
}

// The film holds at most a picture a retrace; a run that could write more than the cap is refused before
// it starts.
void checkFrameCount(const kit::HeadlessBackend& backend, int maxFrames) {
  const std::int64_t retraces = backend.lastTick() / kit::TicksPerRetrace + 1;
  if (retraces <= maxFrames) return;
  throw UsageError("the script may show " + std::to_string(retraces) + " frames, more than --max-frames " +
                   std::to_string(maxFrames) + "; shorten it, or raise --max-frames");
}

// The frames directory holds this run's frames only: frames of an earlier, longer run are removed.
void prepareFrames(const fs::path& frames) {
  std::error_code error;
  fs::create_directories(frames, error);
  if (error || !fs::is_directory(frames)) throw OutputError(frames.string() + ": cannot be created");
  static const std::regex frameName("[0-9]{5,}\\.png");
  for (const auto& entry : fs::directory_iterator(frames, error)) {
    if (std::regex_match(entry.path().filename().string(), frameName)) fs::remove(entry.path(), error);
  }
}

// The film: a picture for every retrace at which the display as the player sees it changed (a page
// shown, a palette load, drawing on the shown page, the pointer moved or changed), named by that retrace.
class Film {
public:
  explicit Film(fs::path folder) : folder_(std::move(folder)) {}

  // The picture of this retrace is final: written when it differs from the last one, the film
  // starting from the black of the text mode.
  void retraceEnded(std::int64_t retrace) {
    if (!kit::state().graphics || !kit::displayDirty()) return;
    kit::composeDisplay(*next_);
    if (*next_ == *last_) return;
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(retrace));
    writePng(folder_ / name, *next_, formats::Flush::Skip);
    std::swap(next_, last_);
    ++written_;
  }
  int written() const { return written_; }

private:
  static std::unique_ptr<kit::DisplayImage> textModePicture() {
    auto black = std::make_unique<kit::DisplayImage>();
    black->fill(TextModeBlack);
    return black;
  }

  fs::path folder_;
  std::unique_ptr<kit::DisplayImage> next_ = std::make_unique<kit::DisplayImage>();
  std::unique_ptr<kit::DisplayImage> last_ = textModePicture();
  int written_ = 0;
};

int replay(const Arguments& args) {
  try {
    mountGivenWorld(args.data);
  } catch (const ToolError& error) {
    throw UsageError(error.what());
  }
  const auto script = loadScript(args.script, args.data);
  std::error_code error;
  fs::create_directories(args.out, error);
  if (error || !fs::is_directory(args.out)) throw OutputError(args.out.string() + ": cannot be created");

  kit::HeadlessBackend backend(script,
                               {.card = !args.noCard, .mouse = !args.noMouse, .maxVirtualMs = args.maxVirtualMs});
  if (args.frames) checkFrameCount(backend, args.maxFrames);
  Session session(backend, args.data);
  kit::setCreatedRoot(args.out / CreatedFolder);
  const fs::path frames = args.out / "frames";
  Film film(frames);
  if (args.frames) {
    prepareFrames(frames);
    backend.setRetraceHook([&](std::int64_t retrace) { film.retraceEnded(retrace); });
  }

  RunOutcome outcome;
  try {
    const RunResult result = runGame(session);
    outcome = {endName(result.end), result.status, result.message};
  } catch (const kit::ScriptEnded&) {
    outcome = {kit::ScriptEndedName, kit::ScriptEndedStatus, ""};
    if (args.frames) film.retraceEnded(backend.nowTicks() / kit::TicksPerRetrace);
  } catch (const kit::VirtualTimeLimit&) {
    outcome = {kit::TimeLimitName, kit::TimeLimitStatus,
               "the run reached --max-virtual-ms " + std::to_string(args.maxVirtualMs) + " without ending"};
    if (args.frames) film.retraceEnded(backend.nowTicks() / kit::TicksPerRetrace);
  }
  if (!outcome.message.empty() && outcome.end != "error") std::cerr << "quillmere-replay: " << outcome.message << '\n';
  // A run that never opened the display, or ended before it went away, shows what is there now.
  if (!backend.lastKept()) backend.keepLastNow();
  std::cerr << backend.errorText() << std::flush;

  writeText(args.out / "console.txt", backend.consoleText());
  writePng(args.out / "last.png", backend.lastImage());
  writeText(args.out / "result.json", makeReport(outcome, backend, film.written()).dump(2) + "\n");
  return outcome.status;
}

}  // namespace

// The command line; main below only enters the namespace.
int runTool(int argc, char** argv) {
  CLI::App app{
      "Plays a replay script through the game on a virtual clock and writes what the player would have\n"
      "seen into --out: console.txt, last.png, result.json and, with --frames, frames/RRRRRR.png, a\n"
      "picture for every retrace RRRRRR at which the display changed.\n"
      "Script: one command a line, '#' starts a comment, times in virtual milliseconds:\n"
      "  key | move X Y | by DX DY | down left|right|middle | up left|right|middle | wait MS\n"
      "(by moves the pointer from where the last move put it).\n"
      "A script recorded by quillmere --record names the data set it was played on; on another one the\n"
      "replay says so on standard error and plays on.\n"
      "What the game creates (a missing palette or font) goes into --out/created, never into --data,\n"
      "and is listed in result.json.\n"
      "Exit status: the game's own for its ends (0, or 1 for a run-time error or a failed check), 3 when\n"
      "the script ran out first, 4 when --max-virtual-ms was reached, 2 for a bad command\n"
      "line, a malformed script, a --frames run longer than --max-frames allows, or output that cannot be\n"
      "written.",
      "quillmere-replay"};
  useManualHelp(app);
  Arguments args;
  app.add_option("--data", args.data, "the world: a data folder, an export of one, or a .zip of either")
      ->required()
      ->check(CLI::ExistingPath)
      ->type_name("DIR");
  app.add_option("--script", args.script, "replay script to play")
      ->required()
      ->check(CLI::ExistingFile)
      ->type_name("FILE");
  app.add_option("--out", args.out, "directory to write into (created if missing)")->required()->type_name("DIR");
  app.add_flag("--frames", args.frames, "also write the film, a picture for each retrace that changed the display");
  app.add_option("--max-virtual-ms", args.maxVirtualMs, "end the run when its virtual clock reaches MS")
      ->check(CLI::PositiveNumber)
      ->type_name("MS")
      ->capture_default_str();
  app.add_option("--max-frames", args.maxFrames, "with --frames, the most pictures a run may write")
      ->check(CLI::PositiveNumber)
      ->type_name("N")
      ->capture_default_str();
  auto* noCard = app.add_flag("--no-card", args.noCard, "run as if no supported display adapter were found");
  app.add_flag("--no-mouse", args.noMouse, "run as if no mouse were found")->excludes(noCard);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : UsageStatus;  // help asked for, or a usage error
  }

  try {
    return replay(args);
  } catch (const UsageError& error) {
    std::cerr << "quillmere-replay: " << kit::printable(error.what()) << '\n';
  } catch (const OutputError& error) {
    std::cerr << "quillmere-replay: " << kit::printable(error.what()) << '\n';
  }
  return UsageStatus;
}

}  // namespace quillmere

int main(int argc, char** argv) {
  kit::openStandardDescriptors();
  return quillmere::runTool(argc, argv);
}
