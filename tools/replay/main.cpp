// quillmere-replay: runs the game on the headless backend under a replay script and writes the console
// text, the last picture, optionally every shown frame, and a report of how the run ended.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <string_view>

#include <CLI/CLI.hpp>

#include "app/help_layout.h"
#include "kit/kit.h"
#include "kit/recorder.h"
#include "platform/headless/headless_backend.h"
#include "platform/headless/script.h"
#include "report/game_files.h"
#include "report/run_report.h"
#include "shell/shell.h"
#include "tools/common/atomic_write.h"
#include "tools/common/formats.h"
#include "tools/common/tool_error.h"
#include "tools/data/world_source.h"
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

// A script recorded on another data set still plays; the player is told its frames may differ.
void checkDataSet(const fs::path& script, std::string_view text, const fs::path& data) {
  const std::optional<std::string> recorded = kit::headerDataHash(text);
  if (!recorded) return;
  const std::string here = quillmere::dataSetHash(data);
  if (*recorded == here) return;
  std::cerr << "quillmere-replay: " << kit::printable(script.string())
            << " was recorded on another data set (" << kit::excerpt(*recorded) << ", this one is " << here
            << "); replaying it anyway\n";
}

// The recorder writes every line whole; a recording that ends mid-line was cut short, and what it
// recorded before the cut still plays.
std::string_view withoutTornLine(const fs::path& path, std::string_view text) {
  const kit::WholeLines lines = kit::splitTornLine(text);
  if (lines.torn.empty() || !kit::headerDataHash(text)) return text;
  std::cerr << "quillmere-replay: " << kit::printable(path.string())
            << ": the recording is cut short in its last line (\"" << kit::excerpt(lines.torn)
            << "\"); it is left off and the lines before it play\n";
  return lines.whole;
}

// The backend straight from the script's text: the text is the only copy of the script held.
std::unique_ptr<kit::HeadlessBackend> loadScript(const Arguments& args) {
  const kit::FileRead read = kit::readRegularFile(args.script, kit::DataFileLimit);
  if (!read.bytes) throw UsageError(args.script.string() + ": cannot be read: " + read.problem);
  const std::string_view text(reinterpret_cast<const char*>(read.bytes->data()), read.bytes->size());
  std::unique_ptr<kit::HeadlessBackend> backend;
  try {
    backend = std::make_unique<kit::HeadlessBackend>(
        withoutTornLine(args.script, text),
        kit::HeadlessBackend::Options{
            .card = !args.noCard, .mouse = !args.noMouse, .maxVirtualMs = args.maxVirtualMs});
  } catch (const kit::ScriptError& error) {
    throw UsageError(args.script.string() + ": " + error.what());
  }
  checkDataSet(args.script, text, args.data);
  return backend;
}

// What a run writes into --out. The frames it wrote are listed as they are written, so the next run
// removes exactly those: a folder never mixes two runs, and a picture the user put there is never removed.
constexpr const char* ConsoleFile = "console.txt";
constexpr const char* LastPictureFile = "last.png";
constexpr const char* ResultFile = "result.json";
constexpr const char* FramesFolder = "frames";
constexpr const char* WrittenFramesFile = ".frames-written";

// The path as the file system resolves it (links followed as far as it exists), without a trailing
// separator.
fs::path resolved(const fs::path& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(fs::absolute(path), error);
  if (error) real = fs::absolute(path).lexically_normal();
  return real.has_filename() ? real : real.parent_path();
}

bool isWithin(const fs::path& inner, const fs::path& folder) {
  const fs::path innerPath = resolved(inner), folderPath = resolved(folder);
  return std::mismatch(folderPath.begin(), folderPath.end(), innerPath.begin(), innerPath.end()).first ==
         folderPath.end();
}

// The run's files never land among the data files: --out is not the data folder, a link to it or a
// folder inside it, nor is the data where the run puts its film or what the game creates.
void checkOutsideData(const fs::path& out, const fs::path& data) {
  if (isWithin(out, data)) {
    throw UsageError(out.string() + ": --out is inside the data folder " + data.string() +
                     "; choose another folder");
  }
  for (const char* folder : {FramesFolder, CreatedFolder}) {
    if (isWithin(data, out / folder)) {
      throw UsageError(data.string() +
                       ": the data folder is where the run writes into --out; choose another --out");
    }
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

bool isFrameName(const std::string& name) {
  static const std::regex frameName("[0-9]{6,}\\.png");
  return std::regex_match(name, frameName);
}

class RunFiles {
public:
  // Refuses, before anything is written, an --out whose frames folder holds a frame this tool did not
  // write; then removes the earlier run's files.
  RunFiles(fs::path out, bool frames) : out_(std::move(out)) {
    checkFolders();
    const std::set<std::string> earlier = earlierFrames();
    if (frames) checkNoStrangeFrames(earlier);
    std::error_code error;
    fs::create_directories(out_, error);
    if (error || !fs::is_directory(out_)) throw OutputError(out_.string() + ": cannot be created");
    for (const std::string& name : earlier) removeRegular(out_ / FramesFolder / name);
    for (const char* name : {ConsoleFile, LastPictureFile, ResultFile}) removeRegular(out_ / name);
    if (frames) {
      fs::create_directories(out_ / FramesFolder, error);
      if (error || !fs::is_directory(out_ / FramesFolder))
        throw OutputError((out_ / FramesFolder).string() + ": cannot be created");
    }
    startListing();
  }
  ~RunFiles() {
    if (listing_ >= 0) ::close(listing_);
  }
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;

  fs::path frame(const std::string& name) {
    const std::string line = name + "\n";
    if (::write(listing_, line.data(), line.size()) != ssize_t(line.size())) {
      throw OutputError((out_ / WrittenFramesFile).string() + ": cannot be written: " + std::strerror(errno));
    }
    return out_ / FramesFolder / name;
  }

private:
  // The film and what the game creates go into folders of --out itself, never through a link to another.
  void checkFolders() const {
    for (const char* folder : {FramesFolder, CreatedFolder}) {
      std::error_code error;
      const fs::file_status status = fs::symlink_status(out_ / folder, error);
      if (fs::exists(status) && !fs::is_directory(status)) {
        throw OutputError((out_ / folder).string() + ": cannot be written: not a folder");
      }
    }
  }

  std::set<std::string> earlierFrames() const {
    std::set<std::string> names;
    const kit::FileRead read = kit::readRegularFile(out_ / WrittenFramesFile, kit::DataFileLimit);
    std::istringstream lines(read.bytes ? std::string(read.bytes->begin(), read.bytes->end())
                                        : std::string());
    for (std::string name; std::getline(lines, name);) {
      if (isFrameName(name)) names.insert(name);
    }
    return names;
  }

  void checkNoStrangeFrames(const std::set<std::string>& earlier) const {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(out_ / FramesFolder, error)) {
      const std::string name = entry.path().filename().string();
      if (isFrameName(name) && !earlier.contains(name)) {
        throw UsageError(entry.path().string() +
                         ": a picture quillmere-replay did not write; move it away, or "
                         "choose another --out");
      }
    }
  }

  static void removeRegular(const fs::path& file) {
    std::error_code error;
    if (fs::is_regular_file(fs::symlink_status(file, error))) fs::remove(file, error);
  }

  // The listing is the one file written in place, line by line as the frames are.
  void startListing() {
    const fs::path file = out_ / WrittenFramesFile;
    try {
      formats::checkTarget(file);
    } catch (const std::runtime_error& error) {
      throw OutputError(error.what());
    }
    listing_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (listing_ < 0) throw OutputError(file.string() + ": cannot be written: " + std::strerror(errno));
  }

  fs::path out_;
  int listing_ = -1;
};

// The film: a picture for every retrace at which the display as the player sees it changed (a page
// shown, a palette load, drawing on the shown page, the pointer moved or changed), named by that retrace.
class Film {
public:
  explicit Film(RunFiles& files) : files_(files) {}

  // The picture of this retrace is final: written when it differs from the last one, the film
  // starting from the black of the text mode.
  void retraceEnded(std::int64_t retrace) {
    if (!kit::state().graphics || !kit::displayDirty()) return;
    kit::composeDisplay(*next_);
    if (*next_ == *last_) return;
    char name[32];
    std::snprintf(name, sizeof name, "%06lld.png", static_cast<long long>(retrace));
    writePng(files_.frame(name), *next_, formats::Flush::Skip);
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

  RunFiles& files_;
  std::unique_ptr<kit::DisplayImage> next_ = std::make_unique<kit::DisplayImage>();
  std::unique_ptr<kit::DisplayImage> last_ = textModePicture();
  int written_ = 0;
};

int replay(const Arguments& args) {
  checkOutsideData(args.out, args.data);
  try {
    mountGivenWorld(args.data);
  } catch (const ToolError& error) {
    throw UsageError(error.what());
  }
  const std::unique_ptr<kit::HeadlessBackend> loaded = loadScript(args);
  kit::HeadlessBackend& backend = *loaded;
  if (args.frames) checkFrameCount(backend, args.maxFrames);
  RunFiles files(args.out, args.frames);
  Session session(backend, args.data);
  kit::setCreatedRoot(args.out / CreatedFolder);
  Film film(files);
  if (args.frames) backend.setRetraceHook([&](std::int64_t retrace) { film.retraceEnded(retrace); });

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
  if (!outcome.message.empty() && outcome.end != "error")
    std::cerr << "quillmere-replay: " << outcome.message << '\n';
  // A run that never opened the display, or ended before it went away, shows what is there now.
  if (!backend.lastKept()) backend.keepLastNow();
  std::cerr << backend.errorText() << std::flush;

  // The three land together or not at all.
  const std::string console = backend.consoleText();
  const std::string report = makeReport(outcome, backend, film.written()).dump(2) + "\n";
  try {
    formats::FileBatch batch;
    batch.add(args.out / ConsoleFile,
              std::span(reinterpret_cast<const std::uint8_t*>(console.data()), console.size()));
    batch.add(args.out / LastPictureFile, pngBytes(backend.lastImage()));
    batch.add(args.out / ResultFile,
              std::span(reinterpret_cast<const std::uint8_t*>(report.data()), report.size()));
    batch.commit();
  } catch (const std::runtime_error& error) {
    throw OutputError(error.what());
  }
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
      "  | retraces N\n"
      "(by moves the pointer from where the last move put it; retraces N runs the time on to the start\n"
      "of the N-th retrace, 60 a second, after the one it is in).\n"
      "A script recorded by quillmere --record names the data set it was played on; on another one the\n"
      "replay says so on standard error and plays on.\n"
      "What the game creates (a missing palette or font) goes into --out/created, never into --data,\n"
      "and is listed in result.json. --out is never --data or inside it, and holds one run: the earlier\n"
      "run's files and the frames it listed in --out/.frames-written are removed first.\n"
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
  app.add_option("--out", args.out, "directory to write into (created if missing)")
      ->required()
      ->type_name("DIR");
  app.add_flag("--frames", args.frames,
               "also write the film, a picture for each retrace that changed the display");
  app.add_option("--max-virtual-ms", args.maxVirtualMs, "end the run when its virtual clock reaches MS")
      ->check(CLI::Range(std::int64_t{1}, kit::MaxVirtualMsLimit))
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
