// The session: the one owner of the kit's attachment and the world.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kit/kit_state.h"
#include "kit/quiet_backend.h"
#include "world/session.h"
#include "world/world_state.h"

using namespace quillmere;

namespace {

// Checks that the world and the kit's state can be used just while a Session lives. failureOf
// turns a RunError into its message, or "" when nothing was thrown, so the same access can be
// tried before and after a session. Each test declares its backends ahead of the sessions that use
// them, so the backends are destroyed last.
std::string failureOf(void (*use)()) {
  try {
    use();
  } catch (const kit::RunError& error) {
    return error.what();
  }
  return "";
}

void useWorld() { world(); }
void useKit() { kit::state(); }

}  // namespace

TEST(Session, OwnsTheWorldAndTheKitWhileItLasts) {
  EXPECT_EQ(failureOf(useWorld), "the world is used before a session created it");
  kit::QuietBackend backend;
  {
    Session session(backend, "some/root");
    EXPECT_EQ(kit::state().backend, &backend);
    EXPECT_EQ(kit::hostPath("demo.map"), std::filesystem::path("some/root") / "demo.map");
    world().viewRow = 7;
    ASSERT_TRUE(session.renewWorld());
    EXPECT_EQ(world().viewRow, 0) << "a renewed world is all zero";
  }
  EXPECT_NE(failureOf(useWorld), "");
  EXPECT_NE(failureOf(useKit), "");
}

TEST(Session, AnOlderSessionGoingLeavesTheNewerOnesState) {
  kit::QuietBackend first, second;
  auto older = std::make_unique<Session>(first);
  Session newer(second);
  world().viewColumn = 5;
  // Destroying the first session after the second has taken over must neither detach the second
  // backend nor clear the second world.
  older.reset();
  EXPECT_EQ(kit::state().backend, &second);
  EXPECT_EQ(world().viewColumn, 5);
}
