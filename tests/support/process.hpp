#pragma once

// Programs started beside a test or a measurement: found on PATH, started with the descriptors
// they need, never outliving their starter.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/test_support.hpp"

namespace kuimaru::testing {

// The file that `name` runs, searched along the absolute folders of PATH; empty when there is
// none.
std::filesystem::path find_on_path(const std::string& name);

struct ProcessOptions {
  std::filesystem::path folder = {};  // its working folder; empty: the test's own
  std::filesystem::path log = {};     // its standard output and error; empty: the test's own
  // Descriptors handed over: (descriptor of the test, number in the program).
  std::vector<std::pair<int, int>> descriptors = {};
};

// How a program that was waited for ended.
struct Ended {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  long max_resident_kib = 0;
  std::chrono::steady_clock::time_point at;  // when the wait returned
};

// A program the test (or a measurement) starts. Whatever path the caller takes, the program
// does not outlive it: it is killed and reaped when this goes, and killed by the system if
// the caller dies.
class Process {
 public:
  explicit Process(const std::vector<std::string>& arguments, const ProcessOptions& options = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  bool started() const { return pid_ > 0; }
  const std::string& failure() const { return failure_; }  // why it did not start
  pid_t pid() const { return pid_; }
  // Just before it was started.
  std::chrono::steady_clock::time_point started_at() const { return started_at_; }

  // The exit status (128 + the signal when a signal ended it) once it has ended, waiting at
  // most `deadline`; nothing while it runs.
  std::optional<int> wait_for_exit(std::chrono::milliseconds deadline = patience);
  void signal(int number) const;

  // Sends `signal` unless it is 0 and blocks until the program ends, with no polling.
  Ended wait_for_end(int signal = 0);

 private:
  pid_t pid_ = -1;
  std::chrono::steady_clock::time_point started_at_;
  std::string failure_;
  std::optional<int> status_;
};

struct Ran {
  int status = -1;  // the exit status, or -1 when it could not be started
  std::string output;
};

// Runs a program to its end, reading its standard output.
Ran run(const std::vector<std::string>& arguments);

// What `work` gives when it runs as the user `uid` of group `gid`, without other groups: in a
// child process that takes on the user, so that the test stays as it is; at once when the test
// runs as that user already.
std::string as_user(uid_t uid, gid_t gid, const std::function<std::string()>& work);

// Makes a UNIX socket at `file` and closes it again: a socket that stands in the folder, as a
// file the writer must refuse. False when it cannot be made.
bool make_socket(const std::filesystem::path& file);

}  // namespace kuimaru::testing
