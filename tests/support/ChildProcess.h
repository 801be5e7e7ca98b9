#pragma once
// A process of the test's own that lives until the test ends it: a process
// id that is known to run, and after End() one known to have ended.

#include <cstdint>

namespace testsupport {

// The id of the process the test runs in.
std::uint32_t CurrentProcessId() noexcept;

class ChildProcess {
 public:
  // Starts it. Throws std::runtime_error when it cannot.
  ChildProcess();
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  std::uint32_t Id() const noexcept { return id_; }
  // Ends it and waits until it has ended.
  void End() noexcept;

 private:
  std::uint32_t id_ = 0;
  void* handle_ = nullptr;  // the process handle on Windows
  bool ended_ = false;
};

}  // namespace testsupport
