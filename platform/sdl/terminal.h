// The text console's keyboard on a host terminal: key waits in raw mode (no echo, no line editing),
// the terminal always put back, and input that is not a terminal never waited on forever.
#pragma once

namespace kit::terminal {

// A key can be taken without waiting. Input that is not a terminal always has one: a byte, the end of
// input, or nothing to read at all, which also counts as a key (so a launcher without a console works).
bool keyAvailable(int fd);

// Waits for one key and takes it. On a terminal an escape sequence (a cursor or function key) or a
// multi-byte character is one key; the end of input is a key too.
void readKey(int fd);

// Drops what was typed and not yet taken.
void flushKeys(int fd);

}  // namespace kit::terminal
