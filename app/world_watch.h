// quillmere --watch: the world's files looked at a few times a second while the game runs. Once a change
// has settled, the world is read again (converted, if it is an export or an archive) and checked by the
// data tool's rules: a clean world replaces the one the game plays, which is held in memory beside the
// files (so the game never reads a file halfway through its save), and the game loads it at its next
// poll; a broken one is kept out, with its problems on standard error and the first over the picture.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace quillmere {

class WorldWatch {
public:
  // The world of `source` (a data folder, an export, a .zip) read now and held in memory: the data root
  // the game plays while `source` is watched. A ToolError when it is no world.
  static std::filesystem::path playedRoot(const std::filesystem::path& source);

  // `notice` receives the line to show over the picture (empty: none); it is called from the watch's thread.
  WorldWatch(std::filesystem::path source, std::function<void(std::string)> notice);

private:
  void run(const std::stop_token& stop);
  void takeChange();

  std::filesystem::path source_;
  std::function<void(std::string)> notice_;
  std::jthread thread_;  // last, so it starts once the rest is made and stops before it goes
};

}  // namespace quillmere
