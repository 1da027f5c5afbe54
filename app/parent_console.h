#pragma once

namespace qvb {

// Makes standard output and standard error reach the console the program was
// started from. A console program has it already; the window program on
// Windows has none of its own and attaches to its parent's. False when there
// is no console to write to (started from Explorer): the caller then shows
// the text in a box.
bool AttachParentConsole();

}  // namespace qvb
