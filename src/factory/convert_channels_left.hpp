// Turning a finished recording into a take, for the one channel mode the factory
// recorder uses: the left channel on both sides, normalised.
#pragma once

#include <span>
#include <vector>

namespace quill {

// The take of a recording converted with the left channel copied to both
// channels: the left samples scaled by 1 / peak so that the loudest point
// reaches full level (NaN samples do not count towards the peak). A recording
// whose peak is not above 1e-9 is returned unscaled. Both channels of such a
// take are equal, so only one is returned.
std::vector<float> convert_channels_left(std::span<const float> left);

}  // namespace quill
