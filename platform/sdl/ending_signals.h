// The signals that ask a program to end (SIGINT, SIGTERM, SIGHUP, SIGQUIT), caught so that the game ends
// through its own path: the machine put back, the recording closed whole, the signal named in its end.
#pragma once

namespace kit::endingSignals {

// From now on such a signal is only noted; the waits see it and end the game. SDL's own handlers, which
// would turn it into a quit request like the window's, are never installed.
void catchThem();
// The signal noted, or 0.
int pending();

}  // namespace kit::endingSignals
