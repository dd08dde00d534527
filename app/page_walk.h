// A walk opened on the page (its #walk= link, or a recording opened there) played on the canvas.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillmere {

// The walk the page was opened with, once the page has read it: none when there is none, or when the
// page could not read it (the page has said why) and the viewer chose to play the game.
std::optional<std::string> pageWalkText();

// Checks the walk against this page (a malformed line, another version, another world) and plays it
// for as long as the page stays, or returns at once when the viewer would rather play the game.
void playWalkOnPage(const std::string& text, const std::filesystem::path& dataRoot,
                    const std::string& dataHash);

}  // namespace quillmere
