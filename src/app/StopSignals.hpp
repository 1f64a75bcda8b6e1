#pragma once
// SIGTERM and SIGINT end the program the normal way: the handler only notes the signal, the frame loop
// reads stopSignal() after each frame and leaves, and the usual shutdown follows (the dump, the
// settings store's last write, the log's last line). The exit status is then 128 + the signal's
// number (143 for SIGTERM, 130 for SIGINT), as a shell reports a program a signal ended.
//
// Installed before SDL starts: SDL leaves handlers it finds in place, so the signals reach this one
// windowed too. Process-wide; the handler is async-signal-safe (it stores one sig_atomic_t).
namespace app {

void installStopSignals();
// 0 until SIGTERM or SIGINT arrived, then that signal's number.
int stopSignal();

}  // namespace app
