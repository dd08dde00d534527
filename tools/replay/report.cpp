// result.json: the outcome first, then the kit's counts, then the world fields in a fixed order.
#include "tools/replay/report.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/kit_state.h"
#include "world/world_state.h"

namespace quillmere {

namespace {

// Cursor file reads by cursor id, from the file names "mouse<id>.mos", in the order of the ids.
nlohmann::ordered_json cursorFileReads(const kit::KitStats& stats) {
  constexpr std::string_view prefix = "mouse";
  constexpr std::string_view suffix = ".mos";
  std::vector<std::pair<int, int>> reads;
  for (const auto& [name, count] : stats.fileReads) {
    const std::string_view file = name;
    if (file.size() <= prefix.size() + suffix.size() || !file.starts_with(prefix) || !file.ends_with(suffix)) {
      continue;
    }
    const std::string_view digits = file.substr(prefix.size(), file.size() - prefix.size() - suffix.size());
    int id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error == std::errc() && end == digits.data() + digits.size()) reads.emplace_back(id, count);
  }
  std::sort(reads.begin(), reads.end());
  auto json = nlohmann::ordered_json::object();
  for (const auto& [id, count] : reads) json[std::to_string(id)] = count;
  return json;
}

// The world as the run left it; a run that ended before the world was made reports zeros.
nlohmann::ordered_json worldFields() {
  static const WorldState empty{};
  const WorldState& w = theWorld ? *theWorld : empty;
  nlohmann::ordered_json json;
  json["viewColumn"] = w.viewColumn;
  json["viewRow"] = w.viewRow;
  json["pixelOffsetX"] = w.pixelOffsetX;
  json["pixelOffsetY"] = w.pixelOffsetY;
  json["CursorId"] = w.CursorId;
  json["walkSelected"] = w.menuButtons.walkSelected;
  json["talkSelected"] = w.menuButtons.talkSelected;
  json["getSelected"] = w.menuButtons.getSelected;
  json["useSelected"] = w.menuButtons.useSelected;
  json["stepSize"] = w.stepSize;
  json["animCounter"] = w.animCounter;
  json["shownPage"] = w.shownPage;
  json["LayerVisible"] = {w.LayerVisible[0], w.LayerVisible[1], w.LayerVisible[2], w.LayerVisible[3]};
  json["mouseX"] = w.mouseState.mouseX;
  json["mouseY"] = w.mouseState.mouseY;
  json["mouseButtons"] = w.mouseState.mouseButtons;
  json["savedVideoMode"] = w.savedVideoMode;
  return json;
}

}  // namespace

const char* endName(RunEnd end) {
  switch (end) {
    case RunEnd::Gesture: return "gesture";
    case RunEnd::Options: return "options";
    case RunEnd::CheckFailed: return "check-failed";
    case RunEnd::Error:
    case RunEnd::OutOfMemory: return "error";
  }
  return "error";
}

nlohmann::ordered_json makeReport(const RunOutcome& outcome, const kit::HeadlessBackend& backend,
                                  int picturesWritten) {
  const kit::KitState& kit = kit::state();
  nlohmann::ordered_json json;
  json["end"] = outcome.end;
  json["status"] = outcome.status;
  json["message"] = outcome.message;
  json["videoMode"] = kit.videoMode;
  json["pointerOn"] = kit.pointer.handlingOn;
  json["framesShown"] = kit.stats.framesShown;
  json["picturesWritten"] = picturesWritten;
  json["retraces"] = kit.stats.retraces;
  json["virtualMs"] = backend.virtualMs();
  json["cursorFileReads"] = cursorFileReads(kit.stats);
  json["defaultCursorSets"] = kit.stats.defaultCursorSets;
  json["world"] = worldFields();
  return json;
}

}  // namespace quillmere
