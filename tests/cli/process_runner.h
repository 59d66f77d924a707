// Runs a program for the tests of the renderer as a process: in a working folder of the test's
// own, with standard output and standard error caught in files and read back.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/test_support.h"

extern char** environ;

namespace axo::test {

struct ProcessResult {
  int status;  // exit status, -1 when the process did not exit normally
  std::string out, err;
};

// Starts command (the program's path, then its arguments) in workDir and returns its process
// id, 0 when it cannot start. Its output goes to files in scratchDir, outside workDir so that a
// test sees only the files the program wrote; standard output goes to stdoutPath instead when
// one is given.
inline pid_t StartProcess(std::vector<std::string> command, const std::filesystem::path& workDir,
                          const std::filesystem::path& scratchDir, const char* stdoutPath = nullptr) {
  std::vector<char*> argv;
  for (std::string& a : command) argv.push_back(a.data());
  argv.push_back(nullptr);
  const std::filesystem::path out = scratchDir / "stdout", err = scratchDir / "stderr";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, stdoutPath != nullptr ? stdoutPath : out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, workDir.c_str());
  // The signals that end a run do so as by default, also where this runner ignores them (nohup).
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << argv[0];
    return 0;
  }
  return pid;
}

// Runs command as StartProcess does and waits for it; its output is read back unless it went
// to stdoutPath. A program still running after killAfter (when given) is killed, and its status
// is -1.
inline ProcessResult RunProcess(std::vector<std::string> command, const std::filesystem::path& workDir,
                                const std::filesystem::path& scratchDir, const char* stdoutPath = nullptr,
                                std::optional<std::chrono::seconds> killAfter = std::nullopt) {
  const std::string program = command.empty() ? std::string() : command.front();
  const pid_t pid = StartProcess(std::move(command), workDir, scratchDir, stdoutPath);
  if (pid == 0) return {-1, "", ""};
  int wstatus = 0;
  if (killAfter) {
    const auto deadline = std::chrono::steady_clock::now() + *killAfter;
    while (waitpid(pid, &wstatus, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << program << " still ran after " << killAfter->count() << " s";
        kill(pid, SIGKILL);
        waitpid(pid, &wstatus, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    waitpid(pid, &wstatus, 0);
  }
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1,
          stdoutPath != nullptr ? "" : ReadAll(scratchDir / "stdout"), ReadAll(scratchDir / "stderr")};
}

// A test whose processes run in an empty working folder of its own (work_), with a scratch
// folder around it (base_) for their output; both go when the test ends.
class ProcessTest : public testing::Test {
 protected:
  explicit ProcessTest(const std::string& prefix) {
    static int counter = 0;
    base_ = std::filesystem::temp_directory_path() /
            (prefix + std::to_string(::getpid()) + "_" + std::to_string(++counter));
    std::filesystem::remove_all(base_);
    work_ = base_ / "work";
    std::filesystem::create_directories(work_);
  }
  ~ProcessTest() override { std::filesystem::remove_all(base_); }

  // The names in the working folder, sorted.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path base_, work_;
};

}  // namespace axo::test
