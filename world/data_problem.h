// What the data file loaders find wrong, and who hears it: the game ends at the first error, a check
// collects every problem and goes on. One set of rules serves both.
#pragma once

#include <string>

namespace quillmere {

enum class Severity { Warning, Error };

// One problem of one data file. An error is what ends the game; a warning is what loads but does not
// show what the file seems to hold.
struct DataProblem {
  std::string file;   // as the game names it: "tiles\3.spr"
  int line = 0;       // the line of a text file it stands on; 0: no line (a missing file, a binary file)
  std::string where;  // the place as a check names it: "value 103 (cell 5, 0, layer 0)", or empty
  std::string what;   // "250 is outside 0..255"
  Severity severity = Severity::Error;
  std::string place;  // the place as the game's message names it: "value 103", "tile 10", or empty
};

// A problem of a whole file, or of no one value of it: "tiles\3.spr: a 33 x 32 block does not fit ...".
DataProblem fileProblem(std::string file, std::string what, Severity severity = Severity::Error,
                        int line = 0);

// The game's one line for an error: "demo.map: value 3: 40000 is outside -32768..32767".
std::string runErrorMessage(const DataProblem& problem);

class ProblemSink {
public:
  virtual ~ProblemSink() = default;
  virtual void report(DataProblem problem) = 0;
  // Whether the sink goes on past errors and keeps warnings: the loaders skip the work whose only use is
  // a problem nobody hears (line numbers, the warnings' tests).
  virtual bool collects() const = 0;
};

// The game's sink: the first error is a RunError with the game's message; warnings are dropped.
class FirstErrorEnds final : public ProblemSink {
public:
  void report(DataProblem problem) override;
  bool collects() const override { return false; }
};

}  // namespace quillmere
