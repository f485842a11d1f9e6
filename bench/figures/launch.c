/* The figures' launcher: starts the programs that are measured with posix_spawn, so that no
   measurement holds the copy of a large process (the probe, with its X connection) that a
   fork makes, and times each from just before its spawn (CLOCK_MONOTONIC) to the return of
   wait4, which also gives its peak resident set and page faults.

     launch runs ROUNDS LOG -- NAME [--fresh FILE] PROGRAM [ARGUMENT...] [-- NAME ...]
       Runs every program once in turn per round (A B C A B C), after one round that is not
       counted; their standard output and error go to LOG. --fresh removes FILE (a folder with
       all it holds) before each run. A line per counted run on standard output:
         NAME WALL_NS MAX_RESIDENT_KIB MINOR_FAULTS MAJOR_FAULTS
       Exit status 1 as soon as a program fails to start or ends other than with status 0.

     launch spawn PROGRAM [ARGUMENT...]
       Starts one program with this launcher's descriptors but 3, writes
         spawned PID NS
       to descriptor 3 at once (NS: CLOCK_MONOTONIC just before the spawn), waits for it, and
       writes
         ended STATUS WALL_NS MAX_RESIDENT_KIB
       there at its end; exits with its status (128 + the signal that ended it). */

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

enum { report_descriptor = 3 };

struct ended {
  int status; /* the exit status, or 128 + the signal */
  long long wall_ns;
  struct rusage usage;
};

static long long monotonic_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void fail(const char* what, const char* cause) {
  fprintf(stderr, "launch: %s: %s\n", what, cause);
  exit(1);
}

static void usage(void) {
  fputs(
      "usage: launch runs ROUNDS LOG -- NAME [--fresh FILE] PROGRAM [ARGUMENT...] [-- ...]\n"
      "       launch spawn PROGRAM [ARGUMENT...]\n",
      stderr);
  exit(2);
}

static pid_t spawn(char** argv, const posix_spawn_file_actions_t* actions, long long* started) {
  pid_t pid = 0;
  *started = monotonic_ns();
  const int error = posix_spawnp(&pid, argv[0], actions, NULL, argv, environ);
  if (error != 0) fail(argv[0], strerror(error));
  return pid;
}

static struct ended wait_for(pid_t pid, long long started) {
  struct ended ended;
  int status = 0;
  memset(&ended.usage, 0, sizeof ended.usage);
  while (wait4(pid, &status, 0, &ended.usage) < 0) {
    if (errno != EINTR) fail("wait4", strerror(errno));
  }
  ended.wall_ns = monotonic_ns() - started;
  ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return ended;
}

static int remove_one(const char* path, const struct stat* status, int type, struct FTW* at) {
  (void)status, (void)type, (void)at;
  return remove(path);
}

/* Removes a file, or a folder and all it holds; nothing there is fine. */
static void remove_fresh(const char* path) {
  if (nftw(path, remove_one, 16, FTW_DEPTH | FTW_PHYS) != 0 && errno != ENOENT)
    fail(path, strerror(errno));
}

/* One program of `launch runs`: its name, the file removed before it, its arguments. */
struct command {
  const char* name;
  const char* fresh;
  char** argv;
};

/* The commands from argv[first] on, each begun by "--" and its name; returns their count. Each
   "--" is replaced by the end of the arguments of the command before it. */
static int commands_of(int argc, char** argv, int first, struct command* commands, int most) {
  int count = 0;
  for (int i = first; i < argc;) {
    if (strcmp(argv[i], "--") != 0 || count == most || i + 2 >= argc) usage();
    argv[i] = NULL;
    struct command* c = &commands[count++];
    c->name = argv[i + 1];
    c->fresh = NULL;
    i += 2;
    if (strcmp(argv[i], "--fresh") == 0) {
      if (i + 2 >= argc) usage();
      c->fresh = argv[i + 1];
      i += 2;
    }
    c->argv = argv + i;
    while (i < argc && strcmp(argv[i], "--") != 0) ++i;
    if (c->argv == argv + i) usage();
  }
  return count;
}

static int runs(int argc, char** argv) {
  if (argc < 5) usage();
  const int rounds = atoi(argv[2]);
  const char* log = argv[3];
  struct command commands[16];
  const int count = commands_of(argc, argv, 4, commands, 16);
  if (rounds < 1 || count == 0) usage();

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  for (int round = -1; round < rounds; ++round) {
    for (int i = 0; i < count; ++i) {
      const struct command* c = &commands[i];
      if (c->fresh) remove_fresh(c->fresh);
      long long started = 0;
      const pid_t pid = spawn(c->argv, &actions, &started);
      const struct ended ended = wait_for(pid, started);
      if (ended.status != 0) {
        fprintf(stderr, "launch: %s ended with status %d (its output: %s)\n", c->name, ended.status,
                log);
        return 1;
      }
      if (round < 0) continue;
      printf("%s %lld %ld %ld %ld\n", c->name, ended.wall_ns, ended.usage.ru_maxrss,
             ended.usage.ru_minflt, ended.usage.ru_majflt);
    }
  }
  posix_spawn_file_actions_destroy(&actions);
  return fflush(stdout) == 0 ? 0 : 1;
}

static int spawn_one(char** argv) {
  if (!argv[0]) usage();
  FILE* report = fdopen(report_descriptor, "w");
  if (!report) fail("descriptor 3", strerror(errno));
  fcntl(report_descriptor, F_SETFD, FD_CLOEXEC);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  long long started = 0;
  const pid_t pid = spawn(argv, &actions, &started);
  fprintf(report, "spawned %d %lld\n", (int)pid, started);
  fflush(report);
  const struct ended ended = wait_for(pid, started);
  fprintf(report, "ended %d %lld %ld\n", ended.status, ended.wall_ns, ended.usage.ru_maxrss);
  fclose(report);
  posix_spawn_file_actions_destroy(&actions);
  return ended.status;
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "runs") == 0) return runs(argc, argv);
  if (argc >= 3 && strcmp(argv[1], "spawn") == 0) return spawn_one(argv + 2);
  usage();
  return 2;
}
