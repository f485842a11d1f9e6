// The whole-file writer behind shots, recorded frames and icons: what it replaces, what it
// refuses, and what a failed write leaves.

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "console/file_output.hpp"
#include "console/file_output_platform.hpp"
#include "console/message.hpp"
#include "tests/support/process.hpp"
#include "tests/support/test_support.hpp"

namespace kuimaru {
namespace {

namespace fs = std::filesystem;

std::vector<unsigned char> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

// The error's text, or "" when the write succeeded.
std::string write_error(const fs::path& file, const std::string& text,
                        console::LinkAtFile link = console::LinkAtFile::Follow) {
  try {
    console::write_whole_file(file, bytes_of(text), link);
  } catch (const console::FileWriteError& error) {
    return error.what();
  }
  return "";
}

struct User {
  uid_t uid;
  gid_t gid;
};
constexpr User root{0, 0};
// Debian's own users that own nothing of the tests'.
constexpr User daemon_user{1, 1};
constexpr User nobody{65534, 65534};

// The error of the same write made as `user`, or "" when it succeeded.
std::string write_error_as(const User& user, const fs::path& file, const std::string& text) {
  return testing::as_user(user.uid, user.gid, [&] { return write_error(file, text); });
}

// Lists one level only, by name. Links appear under their own names, dangling ones included, so
// comparing two listings shows a stray temporary as well as a lost file.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Uses lstat, so a link reports its own type, not its target's. The result holds type and
// permission bits together: callers mask with 07777 for permissions or S_IFMT for the type. If
// lstat fails, the expectation is recorded and the zeroed status gives 0.
mode_t mode_of(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
  return status.st_mode;
}

// The stream is a temporary, so the text is flushed and the file closed by the end of the
// statement, before a test goes on to chmod or replace it.
void write_text(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// GoogleTest builds a new fixture object for each test, so every test starts by initialising its
// own folder_. TearDown also runs after a failed ASSERT or a skip, which is why the tests can
// return early without removing anything.
class FileOutput : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }
  const fs::path folder_ = testing::fresh_folder("file-output");
};

TEST_F(FileOutput, ANewFileGetsTheBytesAndTheUsualPermissions) {
  // The umask belongs to the whole process and decides the mode of a new file: 0666 without the
  // bits of 022 gives the 0644 expected below. The old mask goes back right after the write, so
  // other tests don't inherit this one.
  const mode_t mask = ::umask(022);
  EXPECT_EQ(write_error(folder_ / "new.png", "fresh"), "");
  ::umask(mask);
  EXPECT_EQ(testing::file_text(folder_ / "new.png"), "fresh");
  EXPECT_EQ(mode_of(folder_ / "new.png") & 07777, 0644u);
  EXPECT_EQ(names_in(folder_), std::set<std::string>{"new.png"});
}

TEST_F(FileOutput, AnExistingFileIsReplacedAndKeepsItsMode) {
  // 0444 is the telling case: opening such a file for writing is refused to an ordinary owner, yet
  // the replacement must succeed and stay read-only.
  for (const mode_t mode : {0600u, 0640u, 0755u, 0444u}) {
    // std::to_string prints decimal, so mode 0600 becomes the file "mode-384" and 0755 "mode-493".
    // The names only need to differ.
    const fs::path file = folder_ / ("mode-" + std::to_string(mode));
    write_text(file, "old content, longer than the new");
    ASSERT_EQ(::chmod(file.c_str(), mode), 0);
    EXPECT_EQ(write_error(file, "new"), "") << mode;
    EXPECT_EQ(testing::file_text(file), "new") << mode;
    EXPECT_TRUE(S_ISREG(mode_of(file))) << mode;
    EXPECT_EQ(mode_of(file) & 07777, mode) << std::oct << mode;
  }
  // One name per mode; a temporary left behind would make a fifth.
  EXPECT_EQ(names_in(folder_).size(), 4u);
}

TEST_F(FileOutput, ASymbolicLinkIsWrittenThroughAndStays) {
  fs::create_directory(folder_ / "real");
  write_text(folder_ / "real" / "target.png", "old");
  // 0600 differs from the 0644 a new file gets under the common umask, so a target recreated
  // without its old mode would be noticed.
  ASSERT_EQ(::chmod((folder_ / "real" / "target.png").c_str(), 0600), 0);
  // A chain: an absolute link to a relative one.
  fs::create_symlink("real/target.png", folder_ / "relative.png");
  fs::create_symlink(folder_ / "relative.png", folder_ / "absolute.png");
  // Each round writes the link's own name as content, so the second can't pass on bytes left by
  // the first.
  for (const char* link : {"relative.png", "absolute.png"}) {
    EXPECT_EQ(write_error(folder_ / link, link), "") << link;
    EXPECT_TRUE(fs::is_symlink(folder_ / link)) << link;
    EXPECT_EQ(testing::file_text(folder_ / "real" / "target.png"), link);
    EXPECT_EQ(mode_of(folder_ / "real" / "target.png") & 07777, 0600u) << link;
  }
  EXPECT_EQ(fs::read_symlink(folder_ / "relative.png"), "real/target.png");
  EXPECT_EQ(names_in(folder_ / "real"), std::set<std::string>{"target.png"});
}

TEST_F(FileOutput, WhatIsNotARegularFileIsRefusedUntouched) {
  ASSERT_EQ(::mkfifo((folder_ / "fifo").c_str(), 0600), 0);
  fs::create_directory(folder_ / "folder");
  ASSERT_TRUE(testing::make_socket(folder_ / "socket"));
  fs::create_symlink("fifo", folder_ / "link-to-fifo");
  fs::create_symlink("folder", folder_ / "link-to-folder");
  fs::create_symlink("missing", folder_ / "dangling");
  struct Case {
    const char* name;
    const char* cause;
  };
  const Case cases[] = {
      {"fifo", "a FIFO, not a regular file"},
      {"link-to-fifo", "a FIFO, not a regular file"},
      {"folder", "a folder, not a regular file"},
      {"link-to-folder", "a folder, not a regular file"},
      {"socket", "a socket, not a regular file"},
      {"dangling", "a symbolic link to nothing"},
  };
  const auto before = names_in(folder_);
  for (const auto& c : cases) {
    const fs::path file = folder_ / c.name;
    // Opening the FIFO would block here for want of a reader.
    EXPECT_EQ(write_error(file, "bytes"), "cannot write " + file.string() + ": " + c.cause);
  }
  EXPECT_EQ(names_in(folder_), before);
  EXPECT_TRUE(S_ISFIFO(mode_of(folder_ / "fifo")));
  EXPECT_TRUE(S_ISSOCK(mode_of(folder_ / "socket")));
  EXPECT_TRUE(fs::is_empty(folder_ / "folder"));
  EXPECT_FALSE(fs::exists(folder_ / "missing"));
}

// Device nodes of the test's own, numbered 0:0, which no driver serves: no write could reach a
// real device even if one were let through. Making them needs root, as the tests run.
TEST_F(FileOutput, ADeviceIsRefusedUntouched) {
  const struct {
    const char* name;
    mode_t type;
  } nodes[] = {{"character", S_IFCHR}, {"block", S_IFBLK}};
  for (const auto& node : nodes) {
    if (::mknod((folder_ / node.name).c_str(), node.type | 0600, ::makedev(0, 0)) != 0)
      GTEST_SKIP() << "no device node of the test's own: " << std::strerror(errno);
    fs::create_symlink(node.name, folder_ / (std::string("link-to-") + node.name));
  }
  const auto before = names_in(folder_);
  for (const std::string name : {"character", "link-to-character", "block", "link-to-block"}) {
    const fs::path file = folder_ / name;
    EXPECT_EQ(write_error(file, "bytes"),
              "cannot write " + file.string() + ": a device, not a regular file");
  }
  console::set_message_language(console::Language::Japanese);
  EXPECT_EQ(
      write_error(folder_ / "character", "bytes"),
      (folder_ / "character").string() + " を書き込めません: 通常のファイルではなく、デバイスです");
  console::set_message_language(console::Language::English);
  EXPECT_EQ(names_in(folder_), before);
  for (const auto& node : nodes) {
    EXPECT_EQ(mode_of(folder_ / node.name) & S_IFMT, node.type) << node.name;
  }
}

// Whoever can write to the folder plants links where a temporary might go: at the names a
// predictable scheme would use. None is followed, none is removed, the victim is untouched.
TEST_F(FileOutput, PlantedTemporariesAreNeitherFollowedNorReplaced) {
  write_text(folder_ / "victim", "precious");
  std::set<std::string> planted;
  const std::string pid = std::to_string(::getpid());
  for (const std::string& name :
       std::vector<std::string>{"shot.png.tmp", "shot.png.tmp" + pid, "shot.png.tmp1",
                                "shot.png.tmpXXXXXX", ".shot.png.tmp", "shot.png~"}) {
    fs::create_symlink(folder_ / "victim", folder_ / name);
    planted.insert(name);
  }
  // The first round creates shot.png and the later two replace it, so both paths run among the
  // planted names.
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(write_error(folder_ / "shot.png", "round " + std::to_string(round)), "");
  }
  EXPECT_EQ(testing::file_text(folder_ / "shot.png"), "round 2");
  EXPECT_EQ(testing::file_text(folder_ / "victim"), "precious");
  planted.insert({"victim", "shot.png"});
  EXPECT_EQ(names_in(folder_), planted);
  for (const auto& name : planted) {
    if (name != "victim" && name != "shot.png") {
      EXPECT_TRUE(fs::is_symlink(folder_ / name)) << name;
    }
  }
}

// The temporaries' suffixes as a test foresees them: "planted" first, then "free1",
// "free2", ...
int suffixes_given = 0;
std::string foreseen_suffix() {
  return suffixes_given++ == 0 ? "planted" : "free" + std::to_string(suffixes_given - 1);
}

// Whoever can write to the folder plants a file or a link at the very name the writer's
// temporary gets: the writer neither follows nor overwrites it, and takes the next name.
TEST_F(FileOutput, WhatStandsAtTheTemporarysNameIsNeitherFollowedNorOverwritten) {
  const fs::path shot = folder_ / "shot.png", at_the_name = folder_ / ".kuimaru-planted.tmp";
  const fs::path victim = folder_ / "victim", nothing = folder_ / "nothing";
  struct Case {
    const char* what;
    std::optional<fs::path> link_to;  // none: a file
  };
  const Case cases[] = {
      {"a file", std::nullopt},
      {"a link to a file", victim},
      {"a link to nothing", nothing},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder_);
    fs::create_directory(folder_);
    write_text(shot, "old shot");
    write_text(victim, "precious");
    if (c.link_to) {
      fs::create_symlink(*c.link_to, at_the_name);
    } else {
      write_text(at_the_name, "planted");
    }
    suffixes_given = 0;
    console::set_suffix_source_for_tests(foreseen_suffix);
    const std::string error = write_error(shot, "new shot");
    console::set_suffix_source_for_tests(nullptr);

    EXPECT_EQ(error, "") << c.what;
    EXPECT_EQ(suffixes_given, 2) << c.what << ": the name after the planted one";
    EXPECT_EQ(testing::file_text(shot), "new shot") << c.what;
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(shot))) << c.what;
    EXPECT_EQ(testing::file_text(victim), "precious") << c.what;
    EXPECT_FALSE(fs::exists(fs::symlink_status(nothing))) << c.what;
    if (c.link_to) {
      ASSERT_TRUE(fs::is_symlink(at_the_name)) << c.what;
      EXPECT_EQ(fs::read_symlink(at_the_name), *c.link_to) << c.what;
    } else {
      EXPECT_EQ(testing::file_text(at_the_name), "planted") << c.what;
    }
    EXPECT_EQ(names_in(folder_),
              (std::set<std::string>{".kuimaru-planted.tmp", "shot.png", "victim"}))
        << c.what;
  }
}

// Where every name a temporary could get is taken, the write fails with that reason, in the
// user's language, and the old file stays.
TEST_F(FileOutput, WithEveryTemporarysNameTakenTheWriteFailsAndSaysSo) {
  const fs::path shot = folder_ / "shot.png";
  write_text(shot, "old shot");
  write_text(folder_ / ".kuimaru-planted.tmp", "planted");
  console::set_suffix_source_for_tests([] { return std::string("planted"); });
  const std::string english = write_error(shot, "new shot");
  console::set_message_language(console::Language::Japanese);
  const std::string japanese = write_error(shot, "new shot");
  console::set_message_language(console::Language::English);
  console::set_suffix_source_for_tests(nullptr);
  EXPECT_EQ(english, "cannot write " + shot.string() + ": no free name for a temporary file");
  EXPECT_EQ(japanese, shot.string() + " を書き込めません: 一時ファイルに使える名前がありません");
  EXPECT_EQ(testing::file_text(shot), "old shot");
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{".kuimaru-planted.tmp", "shot.png"}));
}

TEST_F(FileOutput, AFolderThatCannotTakeTheFileIsNamed) {
  const fs::path file = folder_ / "no-such-folder" / "shot.png";
  EXPECT_EQ(write_error(file, "bytes"),
            "cannot write " + file.string() + ": No such file or directory");
  // The missing parent folder must not be created on the way to the error.
  EXPECT_EQ(names_in(folder_), std::set<std::string>{});
}

// A small file system of the test's own, filled up: the old file stays whole, and neither a
// partial file nor a temporary is left.
TEST_F(FileOutput, AFullDiskLeavesTheOldFileAndNoTemporary) {
  const fs::path disk = folder_ / "disk";
  fs::create_directory(disk);
  if (::mount("kuimaru-test", disk.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0) {
    GTEST_SKIP() << "no tmpfs of the test's own: " << std::strerror(errno);
  }
  // Unmounts on every way out of the test, a failed check included, and before TearDown, whose
  // remove_all could not remove a folder that is still a mount point.
  struct Unmount {
    fs::path disk;
    ~Unmount() { ::umount(disk.c_str()); }
  } unmount{disk};
  write_text(disk / "old.png", "old");
  // 256 KiB against a 64 KiB file system, so the write must run out of space partway.
  const std::string too_much(256 * 1024, 'x');
  EXPECT_EQ(write_error(disk / "old.png", too_much),
            "cannot write " + (disk / "old.png").string() + ": No space left on device");
  EXPECT_EQ(write_error(disk / "new.png", too_much),
            "cannot write " + (disk / "new.png").string() + ": No space left on device");
  EXPECT_EQ(testing::file_text(disk / "old.png"), "old");
  EXPECT_EQ(names_in(disk), std::set<std::string>{"old.png"});
  // What fits is still written.
  EXPECT_EQ(write_error(disk / "old.png", "fits"), "");
  EXPECT_EQ(testing::file_text(disk / "old.png"), "fits");
}

// A link that someone planted in a folder that is sticky and that everyone may write to (such
// as /tmp) is followed only where the system would follow it: when it is the writer's own or
// the folder owner's. Each case plants its link in such a folder of the test's own and points
// it at a file that the writer may replace. Making files of other users needs root.
TEST_F(FileOutput, ALinkInASharedStickyFolderIsFollowedOnlyWhereTheSystemWouldFollowIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "files of other users need root";
  struct Case {
    const char* name;
    User writer, folder_owner, link_owner;
    mode_t folder_mode;
    bool followed;
  };
  // clang-format off
  const Case cases[] = {
      {"root, another's link",          root,   root,        nobody,      01777, false},
      {"root, its own link",            root,   root,        root,        01777, true},
      {"root, the folder owner's link", root,   daemon_user, daemon_user, 01777, true},
      {"user, its own link",            nobody, root,        nobody,      01777, true},
      {"user, the folder owner's link", nobody, root,        root,        01777, true},
      {"user, another's link",          nobody, root,        daemon_user, 01777, false},
      {"root, not sticky",              root,   root,        nobody,      00777, true},
      {"root, not for everyone",        root,   root,        nobody,      01775, true},
  };
  // clang-format on
  const std::string refused =
      ": a symbolic link in a sticky folder that everyone may write to, owned by neither the "
      "writer nor the folder's owner";
  int number = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path shared = folder_ / ("shared-" + std::to_string(number));
    const fs::path targets = folder_ / ("targets-" + std::to_string(number++));
    fs::create_directory(shared);
    fs::create_directory(targets);
    write_text(targets / "victim", "precious");
    ASSERT_EQ(::chown(targets.c_str(), c.writer.uid, c.writer.gid), 0);
    ASSERT_EQ(::chown((targets / "victim").c_str(), c.writer.uid, c.writer.gid), 0);
    ASSERT_EQ(::chown(shared.c_str(), c.folder_owner.uid, c.folder_owner.gid), 0);
    ASSERT_EQ(::chmod(shared.c_str(), c.folder_mode), 0);
    fs::create_symlink(targets / "victim", shared / "shot.png");
    ASSERT_EQ(::lchown((shared / "shot.png").c_str(), c.link_owner.uid, c.link_owner.gid), 0);

    const std::string error = write_error_as(c.writer, shared / "shot.png", "picture");
    EXPECT_EQ(error, c.followed ? "" : "cannot write " + (shared / "shot.png").string() + refused);
    EXPECT_EQ(testing::file_text(targets / "victim"), c.followed ? "picture" : "precious");
    EXPECT_EQ(names_in(shared), std::set<std::string>{"shot.png"});
    EXPECT_EQ(names_in(targets), std::set<std::string>{"victim"});
    EXPECT_TRUE(fs::is_symlink(shared / "shot.png"));
  }
}

// A recorded frame is written into its folder and nowhere else: a link at its name, wherever
// it leads, is refused.
TEST_F(FileOutput, AFrameRefusesAnyLinkAtItsName) {
  write_text(folder_ / "victim", "precious");
  fs::create_symlink(folder_ / "victim", folder_ / "000001-00000000.png");
  EXPECT_EQ(write_error(folder_ / "000001-00000000.png", "frame", console::LinkAtFile::Refuse),
            "cannot write " + (folder_ / "000001-00000000.png").string() +
                ": a symbolic link, not a regular file");
  EXPECT_EQ(testing::file_text(folder_ / "victim"), "precious");
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"victim", "000001-00000000.png"}));
}

// Links that lead in a circle are refused, as those that lead nowhere.
TEST_F(FileOutput, ALoopOfLinksIsRefused) {
  fs::create_symlink("self.png", folder_ / "self.png");
  fs::create_symlink("b.png", folder_ / "a.png");
  fs::create_symlink("a.png", folder_ / "b.png");
  for (const char* name : {"self.png", "a.png"}) {
    EXPECT_EQ(write_error(folder_ / name, "bytes"),
              "cannot write " + (folder_ / name).string() + ": a loop of symbolic links");
  }
  EXPECT_EQ(names_in(folder_), (std::set<std::string>{"self.png", "a.png", "b.png"}));
}

// A name as long as the file system allows is written: the temporary's name does not grow
// with the target's.
TEST_F(FileOutput, ANameOfAnyLengthTheFileSystemTakesIsWritten) {
  for (const std::size_t length : {239u, 240u, 248u, 254u, 255u}) {
    const std::string name = std::string(length - 4, 'n') + ".png";
    EXPECT_EQ(write_error(folder_ / name, "long"), "") << length;
    EXPECT_EQ(testing::file_text(folder_ / name), "long") << length;
    EXPECT_EQ(names_in(folder_), std::set<std::string>{name}) << length;
    fs::remove(folder_ / name);
  }
  const std::string too_long = std::string(252, 'n') + ".png";
  EXPECT_EQ(write_error(folder_ / too_long, "long"),
            "cannot write " + (folder_ / too_long).string() + ": File name too long");
}

// While the writes go on, the folder they name is swapped again and again for a link to
// another: each write lands whole in one of the two folders or fails, and no temporary is
// left in either.
TEST_F(FileOutput, AFolderSwappedForALinkMidWriteLeavesNoTemporary) {
  const fs::path place = folder_ / "place", real = folder_ / "real", other = folder_ / "other";
  fs::create_directory(real);
  fs::create_directory(other);
  fs::create_directory_symlink(real, place);
  std::atomic<bool> done = false;
  std::thread swapper([&] {
    const fs::path next = folder_ / "next";
    for (bool to_other = true; !done; to_other = !to_other) {
      std::error_code error;
      fs::create_directory_symlink(to_other ? other : real, next, error);
      fs::rename(next, place, error);  // the link is replaced in one step
    }
  });
  const std::string picture(64 * 1024, 'p');
  int written = 0;
  for (int round = 0; round < 300; ++round) {
    if (write_error(place / "shot.png", picture).empty()) ++written;
  }
  done = true;
  swapper.join();
  EXPECT_GT(written, 0);
  for (const fs::path& folder : {real, other}) {
    for (const auto& name : names_in(folder)) {
      EXPECT_EQ(name, "shot.png") << folder;
      EXPECT_EQ(testing::file_text(folder / name), picture) << folder;
    }
  }
}

// The file kept from replacement (the trace's) is refused by any name that leads to it.
TEST_F(FileOutput, TheKeptFileIsRefusedByEveryNameForIt) {
  write_text(folder_ / "trace", "state Opening\n");
  fs::create_symlink("trace", folder_ / "link.png");
  fs::create_hard_link(folder_ / "trace", folder_ / "hard.png");
  console::keep_from_replacement(folder_ / "trace", "the trace's own file");
  for (const fs::path& name :
       {folder_ / "trace", folder_ / "link.png", folder_ / "hard.png", folder_ / "." / "trace"}) {
    EXPECT_EQ(write_error(name, "picture"),
              "cannot write " + name.string() + ": the trace's own file");
  }
  EXPECT_EQ(testing::file_text(folder_ / "trace"), "state Opening\n");
  EXPECT_EQ(write_error(folder_ / "other.png", "picture"), "");
}

}  // namespace
}  // namespace kuimaru
