// The session: the one owner of the kit's attachment and of the world.
#include "world/session.h"

#include <new>

#include "world/world_state.h"

namespace quillmere {

namespace {

thread_local const Session* newest = nullptr;  // as the world, one a thread

}  // namespace

Session::Session(kit::Backend& backend, const std::filesystem::path& dataRoot) : backend_(backend) {
  kit::attach(backend);
  kit::setDataRoot(dataRoot);
  theWorld = std::make_unique<WorldState>();
  newest = this;
}

Session::~Session() {
  if (newest != this) return;
  newest = nullptr;
  theWorld.reset();
  kit::detach();
}

bool Session::renewWorld() {
  theWorld.reset();
  theWorld.reset(new (std::nothrow) WorldState());
  return theWorld != nullptr;
}

}  // namespace quillmere
