// The reverb's lines live with the send effects.
#pragma once

#include "fx/reverb_lines.hpp"
