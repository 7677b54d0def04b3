#include "ThreadTurns.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace threadturns {

#if defined(__linux__)

namespace {

// The attributes of sched_setattr(2) and sched_getattr(2) (the C library of Debian 12 declares neither).
struct Attributes {
  std::uint32_t size;
  std::uint32_t sched_policy;
  std::uint64_t sched_flags;
  std::int32_t sched_nice;
  std::uint32_t sched_priority;
  std::uint64_t sched_runtime;  // for the normal class: the turn asked for (Linux 6.12 and later)
  std::uint64_t sched_deadline;
  std::uint64_t sched_period;
};
constexpr std::uint64_t kResetOnFork = 0x01;  // SCHED_FLAG_RESET_ON_FORK

bool readAttributes(Attributes& attributes) {
  attributes = {};
  return syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) == 0;
}

}  // namespace

bool askForCallingThread(std::chrono::microseconds turn) {
  Attributes attributes{};
  // Only the normal class takes a turn request; a thread someone moved to another class keeps it.
  if (!readAttributes(attributes) || attributes.sched_policy != SCHED_OTHER) return false;
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  if (nice == -1 && errno != 0) return false;
  Attributes asked{};
  asked.size = sizeof asked;
  asked.sched_policy = SCHED_OTHER;
  asked.sched_flags = kResetOnFork;  // threads started from this one take the default turn
  asked.sched_nice = nice;
  asked.sched_runtime = static_cast<std::uint64_t>(std::chrono::nanoseconds(turn).count());
  return syscall(SYS_sched_setattr, 0, &asked, 0) == 0;
}

std::chrono::microseconds ofCallingThread() {
  Attributes attributes{};
  if (!readAttributes(attributes) || attributes.sched_policy != SCHED_OTHER) return {};
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(attributes.sched_runtime));
}

#else

bool askForCallingThread(std::chrono::microseconds) { return false; }
std::chrono::microseconds ofCallingThread() { return {}; }

#endif

}  // namespace threadturns
