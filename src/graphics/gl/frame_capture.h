#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wyndra {

struct Session;

// Frame capture on (on != 0: message 690, a buffer of the window's size) or
// off (message 691, no buffer). Returns the new capture state: 1 on, 0 off;
// capture stays off when the buffer cannot be had.
int capture_buffer_alloc(Session& session, int on);

// The number of a movie frame's file name, mov + six digits + .bmp;
// nullopt for any other name.
std::optional<int> movie_frame_number(std::string_view file_name);
// The numbers of the movie frames in the folder, ascending.
std::vector<int> movie_frames_in(const std::string& folder);
// The highest movie frame number there can be.
inline constexpr int kLastMovieFrame = 999999;

// Writes 32-bit pixels (rows bottom-up, blue, green, red, alpha) as an
// uncompressed BMP file of 54 + 4 w h bytes. status 0, or -4 when the file
// cannot be made or written (the system error goes to the log).
void write_bmp_file(Session& session, const std::vector<std::uint8_t>& pixels, int width,
                    int height, std::string_view name, int& status);

}  // namespace wyndra
