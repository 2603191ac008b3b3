#pragma once
// The process holds the log-in and mail passwords: a core file written by the system would hold
// them too. Core dumps are off unless the environment asks for them while debugging.

namespace kh {

// Set to 1 to leave core dumps as the shell has them (ulimit -c), for debugging.
inline constexpr char kCoreDumpsSwitch[] = "KH_ALLOW_CORE_DUMPS";

// Unless the switch is set: the core size limit becomes 0 (its hard limit stays, so the programs
// this one starts may raise theirs) and the process is marked not dumpable, which also stops a
// core written through a pipe (systemd-coredump, apport) and other users' debuggers. Run first
// thing in main(). False when the system refused either.
bool TurnOffCoreDumps();

} // namespace kh
