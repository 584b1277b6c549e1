#pragma once

namespace wyndra::platform {

// Hands the memory the C library holds freed back to the system. A 3D
// window's renderer and display lists take hundreds of megabytes on a large
// scene; once the window has closed, that memory is no longer kept for the
// commands that follow. Called after the window and its context are gone;
// false where the C library has no such call or gave nothing back.
bool release_freed_memory();

}  // namespace wyndra::platform
