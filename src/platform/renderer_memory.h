#pragma once

namespace wyndra::platform {

// Lets the C library keep the memory a frame frees for the next frame.
// Mesa's software renderer bins each frame's primitives into fresh 64 KiB
// blocks and frees them once the frame is drawn; by default the freed top of
// the heap goes back to the system at once and the next frame faults every
// page in again (a large payout scene: thousands of pages a frame). Called
// when a 3D window opens; false where the C library takes no such setting.
bool keep_freed_memory_for_frames();

}  // namespace wyndra::platform
