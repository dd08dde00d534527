// The hero's status page: a picture, the hero's texts, palette fades, and the two click areas.
#pragma once

namespace quillmere {

// How the player left the page: Options (the caller ends the program) or the return area.
enum class StatChoice { Options, Return };

// Shows the page and waits for a choice; on Return the playing screen is back when it returns.
StatChoice runStatScreen();

}  // namespace quillmere
