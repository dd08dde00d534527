// result.json: the outcome first, then the kit's counts, then the world fields in a fixed order.
#include "tools/replay/report.h"

#include "kit/kit_state.h"
#include "report/run_report.h"
#include "world/data_files.h"

namespace quillmere {

namespace {

// Cursor file reads by cursor id, in the order of the ids; a cursor never read is left out.
nlohmann::ordered_json cursorFileReads(const kit::KitStats& stats) {
  auto json = nlohmann::ordered_json::object();
  for (int id = 1; id <= CursorCount; ++id) {
    const auto read = stats.fileReads.find(cursorFileName(id));
    if (read != stats.fileReads.end()) json[std::to_string(id)] = read->second;
  }
  return json;
}

}  // namespace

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
  json["createdFiles"] = kit.stats.createdFiles;
  json["world"] = nlohmann::ordered_json::parse(worldJson());
  return json;
}

}  // namespace quillmere
