// The game's executable: its command line, where its data is, the backend it plays on, and the game run
// once. Full screen by default; Alt+Enter switches between full screen and a window, F12 saves a picture.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include <CLI/CLI.hpp>

#include "app/data_root.h"
#include "kit/sdl/sdl_backend.h"
#include "shell/shell.h"

namespace {

namespace fs = std::filesystem;
using Console = kit::SdlBackend::Console;

constexpr int UsageStatus = 2;
constexpr int NoDataStatus = 1;
constexpr const char* Description =
    "Quillmere: walk the wizard about the island with the mouse. Hold the left button to walk toward the "
    "pointer; Stat opens the status page, whose Options ends the game.";

// What a run is started with: one field and one line in addOptions for every option.
struct Launch {
  std::optional<fs::path> data;
  bool window = false;
  bool fullscreen = false;
  std::string console = "window";
};

void addOptions(CLI::App& app, Launch& launch) {
  app.add_option("--data", launch.data,
                 "the data folder (else QUILLMERE_DATA, the working directory, the installed data)")
      ->type_name("DIR");
  CLI::Option* window = app.add_flag("--window", launch.window, "play in a window (as QUILLMERE_WINDOWED=1 does)");
  app.add_flag("--fullscreen", launch.fullscreen, "play full screen (the default)")->excludes(window);
  app.add_option("--console", launch.console, "where the introduction is shown and its key read")
      ->check(CLI::IsMember({"window", "terminal"}))
      ->type_name("window|terminal")
      ->capture_default_str();
}

std::optional<fs::path> environmentPath(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return std::nullopt;
  return fs::path(value);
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

int play(const Launch& launch) {
  const quillmere::DataRootChoice data = quillmere::findDataRoot(
      {launch.data, environmentPath("QUILLMERE_DATA"), fs::current_path(), executableDirectory()});
  if (!data.root) {
    for (const std::string& line : quillmere::noDataRootMessage(data)) std::fprintf(stderr, "%s\n", line.c_str());
    return NoDataStatus;
  }
  const Console console = launch.console == "terminal" ? Console::Terminal : Console::Window;
  kit::SdlBackend backend({.windowed = windowed(launch), .console = console});
  quillmere::Session session(backend, *data.root);
  return quillmere::runGame(session).status;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed terminal or pipe on standard output must not end the game mid-run.
  std::signal(SIGPIPE, SIG_IGN);
  CLI::App app(Description, "quillmere");
  app.set_version_flag("--version", "quillmere " QUILLMERE_VERSION);
  Launch launch;
  addOptions(app, launch);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return app.exit(error) == 0 ? 0 : UsageStatus;  // help or version asked for, or a usage error
  }
  try {
    return play(launch);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere: %s\n", kit::printable(failure.what()).c_str());
    return 1;
  }
}
