// Watching a world by polling: a listing of its files' sizes and times, compared a few times a second,
// so that any editor's way of saving (in place, or aside and renamed) is seen alike.
#include "app/world_watch.h"

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "kit/kit.h"
#include "tools/common/tool_error.h"
#include "tools/data/check.h"
#include "tools/data/world_source.h"

namespace quillmere {

namespace fs = std::filesystem;

namespace {

constexpr auto PollPeriod = std::chrono::milliseconds(250);

// What a save changes: the files' names, sizes and modification times (a zip: the archive's own).
using Listing = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

Listing listingOf(const fs::path& source) {
  Listing listing;
  std::error_code error;
  const auto note = [&](const fs::path& file, const std::string& name) {
    std::error_code ignored;
    listing[name] = {fs::file_size(file, ignored), fs::last_write_time(file, ignored)};
  };
  if (!fs::is_directory(source, error)) {
    note(source, "");
    return listing;
  }
  for (fs::recursive_directory_iterator it(source, error), end; !error && it != end; it.increment(error)) {
    if (it.depth() > 2) it.disable_recursion_pending();
    if (listing.size() > WorldFileLimit) break;
    if (it->is_regular_file(error)) note(it->path(), it->path().lexically_relative(source).string());
  }
  return listing;
}

void sleepFor(const std::stop_token& stop, std::chrono::milliseconds period) {
  const auto until = std::chrono::steady_clock::now() + period;
  while (!stop.stop_requested() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

std::string firstLineOf(const Report& report) {
  for (const Problem& problem : report.problems()) {
    if (problem.severity == Severity::Error) return formatProblem(problem);
  }
  return "";
}

// Where the world being played, and the one being checked, are held in memory: beside the files watched.
fs::path suffixed(const fs::path& source, const char* suffix) {
  return source.lexically_normal().string() + suffix;
}

}  // namespace

fs::path WorldWatch::playedRoot(const fs::path& source) {
  const fs::path played = suffixed(source, "#playing");
  kit::mountMemoryFolder(played, std::make_shared<const kit::MemoryFolder>(readWorld(source)));
  return played;
}

WorldWatch::WorldWatch(fs::path source, std::function<void(std::string)> notice)
    : source_(std::move(source)),
      notice_(std::move(notice)),
      thread_([this](std::stop_token stop) { run(stop); }) {}

void WorldWatch::run(const std::stop_token& stop) {
  Listing seen = listingOf(source_);
  while (!stop.stop_requested()) {
    sleepFor(stop, PollPeriod);
    Listing now = listingOf(source_);
    if (now == seen) continue;
    // A save is many writes: wait until two looks in a row agree.
    for (Listing next; !stop.stop_requested(); now = std::move(next)) {
      sleepFor(stop, PollPeriod);
      next = listingOf(source_);
      if (next == now) break;
    }
    seen = std::move(now);
    takeChange();
  }
}

void WorldWatch::takeChange() {
  const fs::path checked = suffixed(source_, "#being-checked");
  std::shared_ptr<const kit::MemoryFolder> files;
  Report report;
  try {
    files = std::make_shared<const kit::MemoryFolder>(readWorld(source_));
    kit::mountMemoryFolder(checked, files);
    report = checkDataDir(checked);
  } catch (const ToolError& refused) {
    kit::unmountMemoryFolder(checked);
    std::fprintf(stderr, "quillmere: %s\nquillmere: the game plays on in the world it had\n",
                 kit::printable(refused.what()).c_str());
    notice_(kit::printable(refused.what()));
    return;
  }
  kit::unmountMemoryFolder(checked);
  std::ostringstream printed;
  report.print(printed);
  std::istringstream lines(printed.str());
  for (std::string line; std::getline(lines, line);)
    std::fprintf(stderr, "%s\n", kit::printable(line).c_str());
  if (report.count(Severity::Error) > 0) {
    std::fprintf(stderr, "quillmere: the changed world has errors; the game plays on in the one it had\n");
    notice_(firstLineOf(report));
    return;
  }
  kit::mountMemoryFolder(suffixed(source_, "#playing"), files);
  kit::announceDataChange();
  std::fprintf(stderr, "quillmere: the world changed; the game goes on in the new one\n");
  notice_("");
}

}  // namespace quillmere
