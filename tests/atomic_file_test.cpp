#include "export/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "export/picture_file.h"
#include "tests/test_support.h"
#include "view/draw3d.h"

namespace axo {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Every test in a folder of its own, which must hold only the files the test expects.
class AtomicFileTest : public testing::Test {
 protected:
  AtomicFileTest()
      : dir_(test::UniqueTempPath(
            "atomic_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~AtomicFileTest() override { fs::remove_all(dir_); }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

// Files may grow to a few kilobytes only while this lives: a longer write fails half way with
// EFBIG, as on a full disk.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, oldHandler_);
  }

 private:
  rlimit saved_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(AtomicFileTest, ReplacesTheTargetOnlyWhenCommitted) {
  const fs::path target = dir_ / "points.csv";
  WriteText(target, "old");
  {
    AtomicFile file(target.string());
    ASSERT_TRUE(file.IsOpen());
    std::fputs("new", file.Stream());
    std::fflush(file.Stream());
    EXPECT_EQ(ReadText(target), "old");
    EXPECT_EQ(file.Commit(), 0);
  }
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"points.csv"});

  {
    AtomicFile abandoned(target.string());
    std::fputs("never committed", abandoned.Stream());
  }
  EXPECT_EQ(ReadText(target), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{"points.csv"});
}

TEST_F(AtomicFileTest, ExistingFileSurvivesAWriteThatFailsHalfWay) {
  const fs::path target = dir_ / "old.csv";
  WriteText(target, "the file as it was");
  int error = 0;
  {
    const FileSizeLimit limit(4096);
    AtomicFile file(target.string());
    ASSERT_TRUE(file.IsOpen());
    const std::string row(100, 'x');
    for (int k = 0; k < 1000; ++k) std::fputs(row.c_str(), file.Stream());
    error = file.Commit();
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(ReadText(target), "the file as it was");
  EXPECT_EQ(Names(), std::vector<std::string>{"old.csv"});
}

TEST_F(AtomicFileTest, PictureWriterKeepsTheOldPictureWhenItFails) {
  const fs::path target = dir_ / "picture.bmp";
  WriteText(target, "an older picture");
  TDraw3D draw;
  draw.InitImage(kViewImageWidth, kViewImageHeight);
  draw.ClearImage(255, 255, 255);
  std::string error;
  {
    const FileSizeLimit limit(4096);
    error = WritePictureFile(draw, target.string());
  }
  EXPECT_NE(error.find("\"" + target.string() + "\": write failed"), std::string::npos) << error;
  EXPECT_EQ(ReadText(target), "an older picture");
  EXPECT_EQ(Names(), std::vector<std::string>{"picture.bmp"});
}

// A link is followed: the file it names is replaced and the link stays a link.
TEST_F(AtomicFileTest, LinkIsFollowed) {
  fs::create_directories(dir_ / "real");
  WriteText(dir_ / "real" / "p.csv", "old");
  fs::create_symlink(dir_ / "real" / "p.csv", dir_ / "link.csv");
  AtomicFile file((dir_ / "link.csv").string());
  std::fputs("new", file.Stream());
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(ReadText(dir_ / "real" / "p.csv"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.csv", "real"}));
}

// A device cannot be replaced: it is written in place, and its errors are reported.
TEST_F(AtomicFileTest, DeviceIsWrittenInPlace) {
  AtomicFile sink("/dev/null");
  ASSERT_TRUE(sink.IsOpen());
  std::fputs("gone", sink.Stream());
  EXPECT_EQ(sink.Commit(), 0);

  AtomicFile full("/dev/full");
  ASSERT_TRUE(full.IsOpen());
  std::fputs("no room", full.Stream());
  EXPECT_EQ(full.Commit(), ENOSPC);
}

// A new file gets what a plain open would give it; a replaced one keeps its permissions.
TEST_F(AtomicFileTest, Permissions) {
  const mode_t mask = ::umask(022);
  AtomicFile created((dir_ / "new.csv").string());
  ASSERT_EQ(created.Commit(), 0);
  EXPECT_EQ(fs::status(dir_ / "new.csv").permissions(), fs::perms(0644));

  WriteText(dir_ / "private.csv", "old");
  fs::permissions(dir_ / "private.csv", fs::perms(0600));
  AtomicFile replaced((dir_ / "private.csv").string());
  ASSERT_EQ(replaced.Commit(), 0);
  EXPECT_EQ(fs::status(dir_ / "private.csv").permissions(), fs::perms(0600));
  ::umask(mask);
}

TEST_F(AtomicFileTest, MissingFolderIsAnOpenError) {
  AtomicFile file((dir_ / "missing" / "p.csv").string());
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(file.OpenError(), ENOENT);
}

}  // namespace
}  // namespace axo
