// The hero's status page: a picture, the hero's texts, palette fades, and the two click areas.
#pragma once

inline constexpr const char* StatPictureFileName = "stat2.pcx";

void runStatScreen();
