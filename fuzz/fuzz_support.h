// What every fuzz harness shares: a backend that does nothing, the kit attached to it over a temporary
// data root, a fresh WorldState for each input, and the one way out a bad input may take (a RunError).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "kit/run_error.h"

namespace fuzz {

// Call first for every input: the kit attached (once) and in the 640 x 480 mode with the pointer on,
// the view the whole screen, and a fresh, all-zero WorldState.
void beginInput();

// The bytes as the data file the game names name ("tiles\0.spr"), its directories created.
void writeDataFile(std::string_view name, std::span<const std::uint8_t> bytes);

// Runs f: a RunError is how bad input ends; anything else escapes and fails the harness.
template <typename F>
void survive(F&& f) {
  try {
    f();
  } catch (const kit::RunError&) {}
}

}  // namespace fuzz
