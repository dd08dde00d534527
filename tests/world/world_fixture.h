// The test world of the reader tests: a do-nothing backend, a fresh kit and WorldState, and a temporary
// data root that fixture files are written into.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/kit.h"
#include "kit/kit_state.h"
#include "kit/quiet_backend.h"
#include "tests/support/temp_dir.h"
#include "world/session.h"
#include "world/world_state.h"

using namespace quillmere;

class WorldFiles : public ::testing::Test {
protected:
  void SetUp() override { session_ = std::make_unique<Session>(backend_, root_.path()); }

  void TearDown() override { session_.reset(); }

  // A data file under the name the game uses ("tiles\7.spr"), its directories created.
  void write(std::string_view name, std::string_view bytes) {
    const auto path = kit::hostPath(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void write(std::string_view name, const std::vector<std::uint8_t>& bytes) {
    write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }

  bool exists(std::string_view name) { return std::filesystem::exists(kit::hostPath(name)); }

  int timesRead(const std::string& name) { return kit::state().stats.fileReads[name]; }

private:
  testworld::TempDir root_;
  kit::QuietBackend backend_;
  std::unique_ptr<Session> session_;
};

// values joined by separator, each followed by it but the last.
inline std::string joined(const std::vector<int>& values, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) text += separator;
    text += std::to_string(values[i]);
  }
  return text;
}

// The RunError message of f, or "" if it did not fail.
inline std::string failure(const std::function<void()>& f) {
  try {
    f();
  } catch (const kit::RunError& error) {
    return error.what();
  }
  return "";
}
