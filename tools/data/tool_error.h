// The one failure of the data tools: input they refuse or output they cannot write, with a message that
// names the file and the place.
#pragma once

#include <stdexcept>

class ToolError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
