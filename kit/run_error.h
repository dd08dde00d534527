// The run-time error: the one failure every part of the program may raise.
#pragma once

#include <stdexcept>
#include <string>

// A run-time error: a missing or short file, a 16-bit overflow, an index outside its array, a value that
// is not a byte. The message names the place (file, value, index) and the cause: "demo.map: value 3: ...".
namespace kit {

class RunError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

}  // namespace kit
