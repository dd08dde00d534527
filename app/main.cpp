// The game's executable: its command line, where its data is, the backend it plays on, and the game run
// once. Full screen by default; Alt+Enter switches between full screen and a window, F12 saves a picture.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <SDL_keycode.h>

#include <CLI/CLI.hpp>

#include "app/data_root.h"
#include "app/help_layout.h"
#include "app/play_walk.h"
#include "app/record_file.h"
#include "app/world_watch.h"
#include "kit/kit_state.h"
#include "kit/recorder.h"
#include "platform/sdl/play_window.h"
#include "platform/sdl/sdl_backend.h"
#include "report/game_files.h"
#include "report/run_report.h"
#include "shell/shell.h"
#include "tools/data/world_source.h"

namespace {

namespace fs = std::filesystem;
using Console = kit::SdlBackend::Console;

constexpr int UsageStatus = 2;
constexpr int NoDataStatus = 1;
constexpr const char* Description =
    "Quillmere: walk the wizard about the island with the mouse. Hold the left button to walk toward the\n"
    "pointer; Stat opens the status page, whose Options ends the game.";

// What a run is started with: one field and one line in addOptions for every option.
struct Launch {
  std::optional<fs::path> data;
  bool window = false;
  bool fullscreen = false;
  std::string console = "window";
  std::optional<fs::path> record;
  bool force = false;
  bool watch = false;
  std::optional<fs::path> play;
};

void addOptions(CLI::App& app, Launch& launch) {
  app.add_option("--data", launch.data,
                 "play the world in DIR: a data folder, its export or a .zip of either")
      ->type_name("DIR");
  CLI::Option* window =
      app.add_flag("--window", launch.window, "play in a window (as QUILLMERE_WINDOWED=1 does)");
  app.add_flag("--fullscreen", launch.fullscreen, "play full screen (the default)")->excludes(window);
  app.add_option("--console", launch.console, "where the introduction is shown and its key read")
      ->check(CLI::IsMember({"window", "terminal"}))
      ->type_name("window|terminal")
      ->capture_default_str();
  CLI::Option* record =
      app.add_option("--record", launch.record, "write the session to FILE as a replay script")
          ->type_name("FILE");
  app.add_flag("--force", launch.force, "let --record replace an existing FILE")->needs(record);
  CLI::Option* watch = app.add_flag("--watch", launch.watch,
                                    "play each saved change of the world's files as soon as it checks clean");
  app.add_option("--play", launch.play,
                 "play a recorded session in the window in real time (space pauses, full stop steps one "
                 "retrace, - and + change the speed, arrows seek 5 s, R restarts, Escape ends)")
      ->type_name("FILE")
      ->excludes(record)
      ->excludes(watch);
}

std::optional<fs::path> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
}

// A working directory that was deleted has no path; "." still names it, and a data folder given by
// its whole path is found all the same.
fs::path workingDirectory() {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  return error ? fs::path(".") : here;
}

fs::path executableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

// QUILLMERE_WINDOWED=1 asks for a window when the command line does not say.
bool windowed(const Launch& launch) {
  if (launch.window || launch.fullscreen) return launch.window;
  const char* value = std::getenv("QUILLMERE_WINDOWED");
  return value && std::string(value) == "1";
}

// How the run ended, for the recording's last line: "gesture", or "signal SIGTERM".
std::string endText(const quillmere::RunResult& result) {
  std::string text = quillmere::endName(result.end);
  if (result.end != quillmere::RunEnd::Signal) return text;
  const char* name = sigabbrev_np(result.status - quillmere::SignalStatusBase);
  return text + " " +
         (name ? "SIG" + std::string(name) : std::to_string(result.status - quillmere::SignalStatusBase));
}

// --record: the kit's recorder writing into the file for as long as the game runs. An old file is
// replaced when the game's picture first opens, never before.
class Recording {
public:
  // keepOff: the files the game reads, which the recording must never be written over.
  Recording(const fs::path& path, bool replace, const fs::path& dataRoot,
            const std::vector<fs::path>& keepOff)
      : file_(path, replace, keepOff), recorder_([this](std::string_view line) { write(line); }) {
    for (const std::string& line :
         kit::scriptHeader(QUILLMERE_VERSION, kit::recordingDate(), quillmere::dataSetHash(dataRoot))) {
      write(line);
    }
    recorder_.whenDisplayOpens([this] {
      file_.begin();
      sayIfStopped();
    });
    kit::setRecorder(&recorder_);
  }
  ~Recording() { kit::setRecorder(nullptr); }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  void ended(const quillmere::RunResult& result, const fs::path& path) {
    recorder_.ended(endText(result), result.status);
    if (file_.keepsOldFile()) {
      std::fprintf(stderr,
                   "quillmere: the recording is not kept: the game ended before its picture opened, so %s is "
                   "as it was\n",
                   kit::printable(path.string()).c_str());
    }
  }

private:
  void write(std::string_view line) {
    file_.writeLine(line);
    sayIfStopped();
  }
  // A file that can no longer be written is said once; the game plays on.
  void sayIfStopped() {
    if (stopSaid_ || file_.failure().empty()) return;
    stopSaid_ = true;
    std::fprintf(stderr, "quillmere: the recording stops: %s\n", kit::printable(file_.failure()).c_str());
  }

  quillmere::RecordFile file_;
  kit::Recorder recorder_;
  bool stopSaid_ = false;
};

// The window of a walk was closed: the end of --play.
struct WalkClosed {};

// The viewer's keys on a walk: space, full stop, - and +, the arrows, R or Home.
void walkKey(kit::Playback& playback, int key) {
  constexpr double SeekMs = 5000;
  const auto& speeds = kit::PlaybackSpeeds;
  const auto at = std::find(speeds.begin(), speeds.end(), playback.speed()) - speeds.begin();
  const auto last = static_cast<std::ptrdiff_t>(speeds.size()) - 1;
  switch (key) {
    case SDLK_SPACE:
      playback.togglePause();
      break;
    case SDLK_PERIOD:
      playback.step();
      break;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      playback.setSpeed(speeds[std::max<std::ptrdiff_t>(at - 1, 0)]);
      break;
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS:
      playback.setSpeed(speeds[std::min(at + 1, last)]);
      break;
    case SDLK_LEFT:
      playback.seek(playback.positionMs() - SeekMs);
      break;
    case SDLK_RIGHT:
      playback.seek(playback.positionMs() + SeekMs);
      break;
    case SDLK_r:
    case SDLK_HOME:
      playback.seek(0);
      break;
    default:
      break;
  }
}

// --play: the walk in its window until the viewer closes it; the end of the walk is said on standard output.
int playWalkFile(const Launch& launch, const fs::path& file, const fs::path& dataRoot) {
  const kit::FileRead read = kit::readRegularFile(file, kit::DataFileLimit);
  const std::string name = kit::printable(file.string());
  if (!read.bytes) {
    std::fprintf(stderr, "quillmere: %s: cannot be read: %s\n", name.c_str(), read.problem.c_str());
    return UsageStatus;
  }
  const std::string text(read.bytes->begin(), read.bytes->end());
  std::vector<kit::ScriptCommand> script;
  try {
    script = kit::parseScript(text);
  } catch (const kit::ScriptError& error) {
    std::fprintf(stderr, "quillmere: %s: %s\n", name.c_str(), kit::printable(error.what()).c_str());
    return UsageStatus;
  }
  const std::optional<std::string> recorded = kit::headerDataHash(text);
  const std::string here = quillmere::dataSetHash(dataRoot);
  if (recorded && *recorded != here) {
    std::fprintf(stderr,
                 "quillmere: %s was recorded on another data set (%s, this one is %s); playing it anyway\n",
                 name.c_str(), kit::printable(*recorded).c_str(), here.c_str());
  }

  kit::Playback* playback = nullptr;
  kit::PlayWindow window(windowed(launch), [&](int key) { walkKey(*playback, key); });
  auto picture = std::make_unique<kit::DisplayImage>();
  kit::Playback pacing({
      .nowMs = [] { return static_cast<double>(kit::steadyNanos()) / 1e6; },
      .sleep =
          [&](double ms) {
            window.wait(ms);
            if (window.closed()) throw WalkClosed{};
          },
      .show =
          [&](std::int64_t) {
            quillmere::composeWalkPicture(*picture, kit::PixelOrder::ArgbWords);
            window.show(picture->data());
          },
  });
  playback = &pacing;
  try {
    quillmere::playWalk(script, dataRoot, pacing,
                        [&](const kit::HeadlessBackend& backend, const quillmere::WalkEnd& end) {
                          window.show(backend.lastImage().data());
                          std::printf("quillmere: the walk ended: %s\n", end.end.c_str());
                          std::fflush(stdout);
                        });
  } catch (const WalkClosed&) {}
  return 0;
}

int play(const Launch& launch) {
  // A world to convert is read into memory once; a watched one, at every change it checks clean.
  std::optional<fs::path> given = launch.data;
  if (given && launch.watch) {
    given = quillmere::WorldWatch::playedRoot(*launch.data);
  } else if (given) {
    quillmere::mountGivenWorld(*given);
  }
  quillmere::DataRootChoice data = quillmere::findDataRoot(
      {given, environmentPath("QUILLMERE_DATA"), workingDirectory(), executableDirectory()});
  if (!data.root) {
    for (const std::string& line : quillmere::noDataRootMessage(data))
      std::fprintf(stderr, "%s\n", line.c_str());
    return NoDataStatus;
  }
  if (launch.play) return playWalkFile(launch, *launch.play, *data.root);
  const fs::path watched = launch.data.value_or(*data.root);
  if (launch.watch && !launch.data) data.root = quillmere::WorldWatch::playedRoot(watched);
  const Console console = launch.console == "terminal" ? Console::Terminal : Console::Window;
  std::optional<Recording> recording;
  if (launch.record) {
    std::vector<fs::path> dataFiles = quillmere::gameFilesIn(*data.root);
    if (launch.watch) {
      const std::vector<fs::path> watchedFiles = quillmere::gameFilesIn(watched);
      dataFiles.insert(dataFiles.end(), watchedFiles.begin(), watchedFiles.end());
    }
    recording.emplace(*launch.record, launch.force, *data.root, dataFiles);
  }
  kit::SdlBackend backend({.windowed = windowed(launch), .console = console});
  std::optional<quillmere::WorldWatch> watch;
  if (launch.watch)
    watch.emplace(watched, [&backend](std::string line) { backend.showNotice(std::move(line)); });
  quillmere::Session session(backend, *data.root);
  const quillmere::RunResult result = quillmere::runGame(session);
  if (recording) recording->ended(result, *launch.record);
  return result.status;
}

}  // namespace

int main(int argc, char** argv) {
  kit::openStandardDescriptors();
  // A closed terminal or pipe on standard output must not end the game mid-run, nor a recording that
  // reaches the file size limit (its write fails, and the recording stops).
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  CLI::App app(Description, "quillmere");
  quillmere::useManualHelp(app);
  app.set_version_flag("--version", "quillmere " QUILLMERE_VERSION, "show the version and exit");
  Launch launch;
  addOptions(app, launch);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : UsageStatus;  // help or version asked for, or a usage error
  }
  try {
    return play(launch);
  } catch (const kit::PlayWindowError& failure) {
    std::fprintf(stderr, "quillmere: cannot play the walk: %s\n", kit::printable(failure.what()).c_str());
    return 1;
  } catch (const quillmere::RecordFileError& refused) {
    std::fprintf(stderr, "quillmere: cannot record: %s\n", kit::printable(refused.what()).c_str());
    return refused.usage() ? UsageStatus : 1;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere: %s\n", kit::printable(failure.what()).c_str());
    return 1;
  }
}
