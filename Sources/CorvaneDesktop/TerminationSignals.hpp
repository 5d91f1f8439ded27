#pragma once

// SIGTERM (logout, `kill`), SIGINT (Ctrl+C in a terminal) and SIGHUP (the terminal went away) end
// a program the way its own Quit does: the handler only writes a byte to a pipe, and the event
// loop, on reading it, calls QCoreApplication::quit(), so the program leaves exec() and runs its
// ordinary clean-up (stores written, sockets, locks and temporary folders removed) instead of
// dying with it half done. The first such signal also restores the default actions, so a second
// one ends a program whose clean-up hangs at once.
//
// Call once after the QCoreApplication exists (again after a signal re-arms the handlers).

namespace corvane::desktop {

void quitOnTerminationSignals();

} // namespace corvane::desktop
