#include "whole_process/piped_run.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <stdexcept>

namespace custaddr::bench {
namespace {

// Reads both pipes as the program fills them, until it has closed both.
void Drain(int outPipe, int errPipe, milliseconds timeout, PipedRun& run) {
  std::array<pollfd, 2> pipes{{{outPipe, POLLIN, 0}, {errPipe, POLLIN, 0}}};
  std::array<std::string*, 2> into{&run.out, &run.err};
  std::vector<char> buffer(1 << 16);
  int open = 2;
  while (open > 0) {
    if (poll(pipes.data(), pipes.size(), static_cast<int>(timeout.count())) <= 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the program wrote nothing for too long");
    }
    for (std::size_t i = 0; i < pipes.size(); ++i) {
      if (pipes[i].fd < 0 || pipes[i].revents == 0) continue;
      const ssize_t count = read(pipes[i].fd, buffer.data(), buffer.size());
      if (count > 0) {
        into[i]->append(buffer.data(), static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && errno == EINTR) continue;
      close(pipes[i].fd);
      pipes[i].fd = -1;
      --open;
    }
  }
}

}  // namespace

PipedRun RunPiped(std::vector<std::string> command, const std::filesystem::path& folder,
                  milliseconds timeout) {
  std::vector<std::string> environment = ProgramEnvironment(folder);
  const std::vector<char*> argv = Pointers(command);
  const std::vector<char*> envp = Pointers(environment);
  const std::string place = folder.string();
  PipedRun run;
  const auto start = Clock::now();
  int out[2];
  int err[2];
  if (pipe(out) != 0 || pipe(err) != 0) throw std::runtime_error("cannot make a pipe");
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    dup2(out[1], STDOUT_FILENO);
    dup2(err[1], STDERR_FILENO);
    close(out[0]);
    close(out[1]);
    close(err[0]);
    close(err[1]);
    if (chdir(place.c_str()) != 0) _exit(126);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  Drain(out[0], err[0], timeout, run);
  int status = 0;
  if (waitpid(child, &status, 0) != child) throw std::runtime_error("cannot reap the program");
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

}  // namespace custaddr::bench
