#pragma once

// The console the program may have been started from.
namespace ludavia::console {

// Switches standard output, then standard error, to UTF-8 so that text with emoji never fails
// to print; a stream that cannot be switched keeps its encoding, silently.
void init();

// From now on an interrupt (Ctrl+C) no longer ends the process: it ends attendre_interruption.
void intercepter_interruption();

// Waits, in one-second pauses, until the user interrupts the program.
void attendre_interruption();

}  // namespace ludavia::console
