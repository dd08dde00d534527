// The desktop backend's parts that need no display: the picture's fit and the mouse's scaling, the
// terminal's key waits (on a pseudo-terminal and on pipes) and the numbered F12 pictures.
#include <fcntl.h>
#include <png.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/sdl/screenshot.h"
#include "platform/sdl/terminal.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A pseudo-terminal: the game reads the slave side, the test types on the master side.
class Terminal : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(tcgetattr(slave_, &before_), 0);
  }
  void TearDown() override {
    close(master_);
    close(slave_);
  }
  void type(std::string_view keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    tcdrain(master_);
  }
  void expectModesRestored() {
    termios now{};
    ASSERT_EQ(tcgetattr(slave_, &now), 0);
    EXPECT_EQ(now.c_lflag, before_.c_lflag);
    EXPECT_EQ(now.c_cc[VMIN], before_.c_cc[VMIN]);
    EXPECT_EQ(now.c_cc[VTIME], before_.c_cc[VTIME]);
  }
  // A child process waiting for a key on the slave side; -1 when it could not be started.
  pid_t forkKeyWait() {
    const pid_t child = fork();
    if (child == 0) {
      kit::terminal::readKey(slave_);
      _exit(0);
    }
    return child;
  }
  // Blocks until the slave side has left canonical mode (a key wait has begun) or the child is gone.
  bool waitForRawMode(pid_t child) {
    for (int tries = 0; tries < 5000; ++tries) {
      termios now{};
      if (tcgetattr(slave_, &now) == 0 && !(now.c_lflag & ICANON)) return true;
      if (waitpid(child, nullptr, WNOHANG) != 0) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }

  int master_ = -1;
  int slave_ = -1;
  termios before_{};
};

TEST_F(Terminal, EscapeSequencesAndCharactersAreOneKeyEach) {
  // F5, a cursor key in application mode, Alt+x, a letter, a two-byte and a three-byte character.
  type("\x1b[15~\x1bOA\x1bxq\xc3\xa9\xe2\x82\xac");
  for (int key = 0; key < 6; ++key) {
    ASSERT_TRUE(kit::terminal::keyAvailable(slave_)) << "key " << key;
    kit::terminal::readKey(slave_);
    expectModesRestored();
  }
  EXPECT_FALSE(kit::terminal::keyAvailable(slave_));
  expectModesRestored();
}

TEST_F(Terminal, LoneEscapeIsAKeyAndFlushDropsTypedKeys) {
  type("\x1b");
  kit::terminal::readKey(slave_);
  EXPECT_FALSE(kit::terminal::keyAvailable(slave_));
  type("abc");
  ASSERT_TRUE(kit::terminal::keyAvailable(slave_));
  kit::terminal::flushKeys(slave_);
  EXPECT_FALSE(kit::terminal::keyAvailable(slave_));
  expectModesRestored();
}

TEST_F(Terminal, SignalDuringKeyWaitRestoresTheTerminalThenEnds) {
  const pid_t child = forkKeyWait();
  ASSERT_GE(child, 0);
  ASSERT_TRUE(waitForRawMode(child));
  kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  expectModesRestored();
}

// Ctrl+Z at a key wait, the shell's own modes back meanwhile, then fg: the wait goes on in raw mode.
TEST_F(Terminal, AWaitResumedAfterAStopTakesRawModeUpAgain) {
  const pid_t child = forkKeyWait();
  ASSERT_GE(child, 0);
  ASSERT_TRUE(waitForRawMode(child));
  kill(child, SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status));
  ASSERT_EQ(tcsetattr(slave_, TCSANOW, &before_), 0);  // what the shell does while the game is stopped
  kill(child, SIGCONT);
  const bool raw = waitForRawMode(child);
  EXPECT_TRUE(raw) << "the resumed wait is left in canonical mode";
  type(raw ? "k" : "k\n");  // one key; a wait left in canonical mode would need Enter too
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  expectModesRestored();
}

// Standard input from a pipe or a launcher: a byte, the end of input and an empty pipe all count as a
// key, and none of them waits.
TEST(TerminalPipe, NeverWaitsWhenInputIsNotATerminal) {
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  EXPECT_TRUE(kit::terminal::keyAvailable(ends[0]));
  kit::terminal::readKey(ends[0]);  // nothing written yet, the writer still open
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  kit::terminal::readKey(ends[0]);  // takes "a" only
  kit::terminal::flushKeys(ends[0]);
  char next = 0;
  ASSERT_EQ(read(ends[0], &next, 1), 1);
  EXPECT_EQ(next, 'b');
  close(ends[1]);
  kit::terminal::readKey(ends[0]);  // the end of input
  EXPECT_TRUE(kit::terminal::keyAvailable(ends[0]));
  close(ends[0]);
}

class ScratchFolder : public ::testing::Test {
protected:
  const testworld::TempDir scratch_;
  const fs::path& folder_ = scratch_.path();
};

using Pictures = ScratchFolder;

TEST_F(Pictures, NextFreeNumberNeverOverwritesAndPixelsRoundTrip) {
  { std::ofstream(folder_ / "quillmere-0001.png") << "an earlier picture"; }
  auto picture = std::make_unique<std::array<std::uint32_t, kit::PageBytes>>();
  picture->fill(0xFF000000u);
  (*picture)[0] = 0xFFFFFFFFu;
  (*picture)[1] = 0xFF102030u;
  picture->back() = 0xFFFC0408u;

  const fs::path saved = kit::savePicture(folder_, *picture);
  EXPECT_EQ(saved, folder_ / "quillmere-0002.png");
  std::ifstream earlier(folder_ / "quillmere-0001.png");
  std::string text;
  std::getline(earlier, text);
  EXPECT_EQ(text, "an earlier picture");

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_NE(png_image_begin_read_from_file(&image, saved.c_str()), 0) << image.message;
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 480u);
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_NE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr), 0) << image.message;
  const std::vector<std::uint8_t> first{0xFF, 0xFF, 0xFF, 0x10, 0x20, 0x30};
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 6), first);
  const std::vector<std::uint8_t> last{0xFC, 0x04, 0x08};
  EXPECT_EQ(std::vector<std::uint8_t>(rgb.end() - 3, rgb.end()), last);

  EXPECT_EQ(kit::savePicture(folder_, *picture), folder_ / "quillmere-0003.png");
}

TEST_F(Pictures, MissingFolderIsAnErrorThatLeavesNothing) {
  auto picture = std::make_unique<std::array<std::uint32_t, kit::PageBytes>>();
  EXPECT_THROW(kit::savePicture(folder_ / "absent", *picture), std::runtime_error);
  EXPECT_TRUE(fs::is_empty(folder_));
}

using PicturesFolder = ScratchFolder;

// The desktop's pictures folder when it exists, else ~/Pictures, else the home folder.
TEST_F(PicturesFolder, FollowsUserDirsThenPicturesThenHome) {
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  setenv("HOME", folder_.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);
  fs::create_directories(folder_ / "config");
  {
    std::ofstream dirs(folder_ / "config" / "user-dirs.dirs");
    dirs << "# written by xdg-user-dirs-update\n"
         << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
  }
  EXPECT_EQ(kit::picturesFolder(), folder_);
  fs::create_directories(folder_ / "Pictures");
  EXPECT_EQ(kit::picturesFolder(), folder_ / "Pictures");
  fs::create_directories(folder_ / "Bilder");
  EXPECT_EQ(kit::picturesFolder(), folder_ / "Bilder");
  {
    std::ofstream dirs(folder_ / "config" / "user-dirs.dirs");
    dirs << "XDG_PICTURES_DIR=\"" << (folder_ / "shots").string() << "\"\n";
  }
  fs::create_directories(folder_ / "shots");
  EXPECT_EQ(kit::picturesFolder(), folder_ / "shots");

  setenv("HOME", savedHome.c_str(), 1);
  if (savedConfig.empty()) {
    unsetenv("XDG_CONFIG_HOME");
  } else {
    setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  }
}

}  // namespace
