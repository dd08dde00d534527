// One run's state and its owner: the kit attached to a backend with its data root, and the WorldState.
// The game, the data tools, the tests, the fuzz harnesses and the benchmarks all start work with one.
#pragma once

#include <filesystem>

#include "kit/kit.h"

namespace quillmere {

// Creating a session attaches the kit (every piece of its state at its power-on value) and creates a
// zero-filled world; destroying it destroys the world and detaches the kit. The newest session owns
// both: an older one that goes away while a newer one lives leaves the newer one's state alone.
class Session {
public:
  explicit Session(kit::Backend& backend, const std::filesystem::path& dataRoot = ".");
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  kit::Backend& backend() const { return backend_; }

  // A fresh zero-filled world in place of the current one; false, with no world, when memory runs out.
  bool renewWorld();

private:
  kit::Backend& backend_;
};

}  // namespace quillmere
