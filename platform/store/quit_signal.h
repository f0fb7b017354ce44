#pragma once
// Quitting on SIGINT, SIGTERM or SIGHUP without losing progress.
//
// SQLite (like almost everything) must not be called from a signal handler, so the handler
// only records which signal came, in a lock-free atomic. The frame loop looks at it once a
// frame and leaves normally, saving on the way out:
//
//   hb::installQuitSignalHandlers();
//   while (running) {
//     if (hb::quitSignal() != 0) { hb::ProgressStore::flushAll(); break; }
//     ...
//   }
//
// The first signal only asks; a second one of the same kind ends the process at once (the
// handler puts back the default action), and the last completed flush is still on disk.
#include <csignal>

namespace hb {

// The signals that ask the game to quit (and save first).
inline constexpr int kQuitSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Installs the handlers for the quit signals. Returns false when the system refused.
bool installQuitSignalHandlers();
// The signal that asked the game to quit, or 0.
int quitSignal();
// Forgets a received signal (for tests and for a loop that handled it).
void clearQuitSignal();

}  // namespace hb
