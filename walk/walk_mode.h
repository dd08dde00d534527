// Walking: while the left button alone stays down, one step a retrace toward the pointer's zone.
#pragma once

namespace quillmere {

void runWalkMode();

}  // namespace quillmere
