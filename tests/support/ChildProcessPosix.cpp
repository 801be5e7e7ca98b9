#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/ChildProcess.h"

namespace testsupport {

std::uint32_t CurrentProcessId() noexcept { return static_cast<std::uint32_t>(::getpid()); }

ChildProcess::ChildProcess() {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    for (;;) ::pause();
  }
  id_ = static_cast<std::uint32_t>(child);
}

ChildProcess::~ChildProcess() { End(); }

void ChildProcess::End() noexcept {
  if (ended_) return;
  ended_ = true;
  ::kill(static_cast<pid_t>(id_), SIGKILL);
  // Reaped, so that its id names no process at all (not even a zombie).
  int status = 0;
  ::waitpid(static_cast<pid_t>(id_), &status, 0);
}

}  // namespace testsupport
