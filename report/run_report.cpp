// The run's end as a word and the world fields as JSON text, written by hand: the fields are all
// integers under fixed names, and the browser build carries no JSON library.
#include "report/run_report.h"

#include <initializer_list>
#include <string_view>

#include "world/world_state.h"

namespace quillmere {

namespace {

// Builds the report's JSON by appending to one string: worldJson puts in the opening brace,
// addField appends one field per call, and worldJson closes the object. The order of those calls
// is the order of the fields in the output. Names go in without escaping, so they must hold no
// quote or backslash.
void addField(std::string& json, std::string_view name, std::initializer_list<int> values, bool list) {
  // A string of size 1 holds just the brace, so the first field gets no comma and each later one
  // does.
  json += json.size() > 1 ? ",\"" : "\"";
  json += name;
  json += "\":";
  if (list) json += '[';
  bool first = true;
  for (int value : values) {
    if (!first) json += ',';
    json += std::to_string(value);
    first = false;
  }
  if (list) json += ']';
}

// Passed on as a list of one with the brackets off: 5 is written as 5, not [5].
void addField(std::string& json, std::string_view name, int value) { addField(json, name, {value}, false); }

}  // namespace

const char* endName(RunEnd end) {
  switch (end) {
    case RunEnd::Gesture:
      return "gesture";
    case RunEnd::Options:
      return "options";
    case RunEnd::CheckFailed:
      return "check-failed";
    case RunEnd::Signal:
      return "signal";
    case RunEnd::Error:
    case RunEnd::OutOfMemory:
      return "error";
  }
  // The switch names all six ends and has no default, so a compiler can warn when a new one is
  // left out.
  return "error";
}

std::string worldJson() {
  static const WorldState empty{};
  const WorldState& w = theWorld ? *theWorld : empty;
  std::string json = "{";
  addField(json, "viewColumn", w.viewColumn);
  addField(json, "viewRow", w.viewRow);
  addField(json, "pixelOffsetX", w.pixelOffsetX);
  addField(json, "pixelOffsetY", w.pixelOffsetY);
  addField(json, "CursorId", w.CursorId);
  addField(json, "walkSelected", w.menuButtons.walkSelected);
  addField(json, "talkSelected", w.menuButtons.talkSelected);
  addField(json, "getSelected", w.menuButtons.getSelected);
  addField(json, "useSelected", w.menuButtons.useSelected);
  addField(json, "stepSize", w.stepSize);
  addField(json, "animCounter", w.animCounter);
  addField(json, "shownPage", w.shownPage);
  addField(json, "LayerVisible", {w.LayerVisible[0], w.LayerVisible[1], w.LayerVisible[2], w.LayerVisible[3]},
           true);
  addField(json, "mouseX", w.mouseState.mouseX);
  addField(json, "mouseY", w.mouseState.mouseY);
  addField(json, "mouseButtons", w.mouseState.mouseButtons);
  addField(json, "savedVideoMode", w.savedVideoMode);
  return json + "}";
}

}  // namespace quillmere
