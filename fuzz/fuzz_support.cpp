// The fuzz harnesses' backend, kit set-up and temporary data root.
#include "fuzz_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kit/kit.h"
#include "kit/quiet_backend.h"
#include "tests/support/temp_dir.h"
#include "world/session.h"

using namespace quillmere;

namespace fuzz {

namespace {

Session& attachOnce() {
  static kit::QuietBackend backend;
  static const testworld::TempDir root;  // removed again when the process ends normally
  // Never destroyed: the world and the kit it owns are the main thread's, gone before any static.
  static Session& session = *new Session(backend, root.path());
  static bool started = false;
  if (!started) {
    kit::setMode640x480();
    kit::startMouse();
    started = true;
  }
  return session;
}

}  // namespace

void beginInput() {
  Session& session = attachOnce();
  kit::setView(0, 0, kit::ScreenWidth - 1, kit::ScreenHeight - 1);
  kit::restoreDefaultFont();
  kit::useDefaultCursor();
  if (!session.renewWorld()) std::abort();
}

void writeDataFile(std::string_view name, std::span<const std::uint8_t> bytes) {
  const auto path = kit::hostPath(name);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace fuzz
