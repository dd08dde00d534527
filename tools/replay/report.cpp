// result.json: the outcome first, then the kit's counts, then the world fields in a fixed order.
#include "tools/replay/report.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/kit_state.h"
#include "report/run_report.h"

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
