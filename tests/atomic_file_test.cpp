#include "export/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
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
  ~AtomicFileTest() override {
    std::error_code ignored;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);  // a test may take them
    fs::remove_all(dir_, ignored);
  }

  // The names in the test's folder, or in one below it.
  std::vector<std::string> Names(const fs::path& below = {}) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_ / below))
      names.push_back(entry.path().filename().string());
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

// A link is followed: the file it names is written, a missing one created, and the link stays
// a link. A relative link is read from the link's own folder.
struct LinkCase {
  const char* name;
  bool dangling;
  bool relative;
};

std::ostream& operator<<(std::ostream& os, const LinkCase& c) {
  return os << c.name;
}

class AtomicLinkTest : public AtomicFileTest, public testing::WithParamInterface<LinkCase> {};

TEST_P(AtomicLinkTest, LinkIsFollowed) {
  fs::create_directories(dir_ / "real");
  if (!GetParam().dangling) WriteText(dir_ / "real" / "p.csv", "old");
  fs::create_symlink(GetParam().relative ? fs::path("real") / "p.csv" : dir_ / "real" / "p.csv",
                     dir_ / "link.csv");
  AtomicFile file((dir_ / "link.csv").string());
  ASSERT_TRUE(file.IsOpen());
  std::fputs("new", file.Stream());
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(ReadText(dir_ / "real" / "p.csv"), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"link.csv", "real"}));
  EXPECT_EQ(Names("real"), std::vector<std::string>{"p.csv"});
}

INSTANTIATE_TEST_SUITE_P(Links, AtomicLinkTest,
                         testing::Values(LinkCase{"Existing", false, false},
                                         LinkCase{"Dangling", true, false},
                                         LinkCase{"RelativeDangling", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A file with other names (hard links) keeps them: every name shows what was written.
TEST_F(AtomicFileTest, HardLinkedFileKeepsItsNames) {
  WriteText(dir_ / "p.csv", "old");
  fs::create_hard_link(dir_ / "p.csv", dir_ / "other.csv");
  AtomicFile file((dir_ / "p.csv").string());
  ASSERT_TRUE(file.IsOpen());
  std::fputs("new", file.Stream());
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadText(dir_ / "other.csv"), "new");
  EXPECT_EQ(fs::hard_link_count(dir_ / "p.csv"), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"other.csv", "p.csv"}));
}

// Any name that a plain write accepts is written: the temporary name must not lengthen it.
class AtomicNameLengthTest : public AtomicFileTest, public testing::WithParamInterface<size_t> {};

TEST_P(AtomicNameLengthTest, LongNameIsWritten) {
  const std::string name = std::string(GetParam() - 4, 'n') + ".csv";
  WriteText(dir_ / name, "old");
  AtomicFile file((dir_ / name).string());
  ASSERT_TRUE(file.IsOpen()) << std::strerror(file.OpenError());
  std::fputs("new", file.Stream());
  ASSERT_EQ(file.Commit(), 0);
  EXPECT_EQ(ReadText(dir_ / name), "new");
  EXPECT_EQ(Names(), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Lengths, AtomicNameLengthTest, testing::Values(245, 255),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param); });

// Permissions are checked as for an ordinary user while this lives, also when the tests run as
// root: the filesystem user of this thread changes, and root's overrides go with it.
class OrdinaryUser {
 public:
  OrdinaryUser() {
    if (::geteuid() == 0) saved_ = ::setfsuid(65534);
  }
  ~OrdinaryUser() {
    if (saved_ >= 0) ::setfsuid(static_cast<uid_t>(saved_));
  }
  OrdinaryUser(const OrdinaryUser&) = delete;
  OrdinaryUser& operator=(const OrdinaryUser&) = delete;

 private:
  int saved_ = -1;
};

// A file that a plain write may not change is refused with its error and left as it was, even
// where its folder would take the new file; one that it may change is written, in place where
// its folder takes no new names.
TEST_F(AtomicFileTest, WritesWhatAPlainWriteMay) {
  const fs::path target = dir_ / "p.csv";
  WriteText(target, "kept");
  fs::permissions(target, fs::perms(0444));
  fs::permissions(dir_, fs::perms(0777));
  {
    const OrdinaryUser user;
    AtomicFile file(target.string());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.OpenError(), EACCES);
    EXPECT_EQ(file.Commit(), EACCES);
  }
  EXPECT_EQ(ReadText(target), "kept");
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(0444));
  EXPECT_EQ(Names(), std::vector<std::string>{"p.csv"});

  fs::permissions(target, fs::perms(0666));
  fs::permissions(dir_, fs::perms(0555));
  {
    const OrdinaryUser user;
    AtomicFile file(target.string());
    ASSERT_TRUE(file.IsOpen()) << std::strerror(file.OpenError());
    std::fputs("in place", file.Stream());
    EXPECT_EQ(file.Commit(), 0);
  }
  EXPECT_EQ(ReadText(target), "in place");
  EXPECT_EQ(Names(), std::vector<std::string>{"p.csv"});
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

// A new file gets what a plain open would give it under the umask; a replaced one keeps its
// permissions, the umask notwithstanding.
struct PermissionCase {
  const char* name;
  mode_t umask;
  std::optional<mode_t> existing;
  mode_t expected;
};

std::ostream& operator<<(std::ostream& os, const PermissionCase& c) {
  return os << c.name;
}

class AtomicPermissionTest : public AtomicFileTest, public testing::WithParamInterface<PermissionCase> {};

TEST_P(AtomicPermissionTest, Permissions) {
  const PermissionCase& c = GetParam();
  const fs::path target = dir_ / "p.csv";
  if (c.existing) {
    WriteText(target, "old");
    fs::permissions(target, fs::perms(*c.existing));
  }
  const mode_t saved = ::umask(c.umask);
  int error = -1;
  {
    AtomicFile file(target.string());
    error = file.Commit();
  }
  ::umask(saved);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(fs::status(target).permissions(), fs::perms(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Modes, AtomicPermissionTest,
                         testing::Values(PermissionCase{"New", 022, std::nullopt, 0644},
                                         PermissionCase{"NewUnderStrictUmask", 077, std::nullopt, 0600},
                                         PermissionCase{"Private", 022, 0600, 0600},
                                         PermissionCase{"Executable", 077, 0755, 0755},
                                         PermissionCase{"GroupWritable", 022, 0664, 0664}),
                         [](const auto& info) { return std::string(info.param.name); });

// What cannot be opened reports open's own error, and leaves nothing.
TEST_F(AtomicFileTest, OpenErrors) {
  fs::create_directories(dir_ / "folder");
  const std::pair<std::string, int> cases[] = {
      {(dir_ / "missing" / "p.csv").string(), ENOENT},
      {"", ENOENT},
      {(dir_ / "folder").string(), EISDIR},
      {(dir_ / "folder").string() + "/", EISDIR},
  };
  for (const auto& [path, error] : cases) {
    AtomicFile file(path);
    EXPECT_FALSE(file.IsOpen()) << path;
    EXPECT_EQ(file.OpenError(), error) << path;
  }
  EXPECT_EQ(Names(), std::vector<std::string>{"folder"});
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

}  // namespace
}  // namespace axo
