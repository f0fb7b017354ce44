#include "platform/store/quit_signal.h"

#include <atomic>
#include <csignal>

namespace hb {

namespace {

std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the quit flag is written from a signal handler");

extern "C" void onQuitSignal(int sig) {
  g_quitSignal.store(sig, std::memory_order_relaxed);
  // sigaction is async-signal-safe: a second signal of this kind now ends the process.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
}

}  // namespace

bool installQuitSignalHandlers() {
  struct sigaction sa {};
  sa.sa_handler = onQuitSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  bool ok = true;
  // SIGHUP too: a closed terminal or a logged-out session ends the game like SIGTERM does.
  for (int sig : kQuitSignals) ok = sigaction(sig, &sa, nullptr) == 0 && ok;
  return ok;
}

int quitSignal() { return g_quitSignal.load(std::memory_order_relaxed); }

void clearQuitSignal() { g_quitSignal.store(0, std::memory_order_relaxed); }

}  // namespace hb
