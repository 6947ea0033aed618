// The column peaks of the main screen's picture of a whole sample. Its columns
// are fixed shares of the sample and a decoded sample never changes, so each
// sample's peaks are read once and kept while the sample lives: a long sample
// takes a hundred thousand scattered reads, a frame only a look-up.
#pragma once

#include "model/sample_source.hpp"

#include <array>

namespace quill {

inline constexpr int PICTURE_COLUMNS = 108;
using PicturePeaks = std::array<float, PICTURE_COLUMNS>;

// Column c covers the frames c × n / 108 (integer division) up to
// max((c + 1) × n / 108, that + 1), at most n; its peak is the largest |left|
// or |right| (a shorter right channel ends early) over every h-th of them, h =
// the column's frames / 512 from 512 frames on, else 1; NaN is passed over and
// a column without frames is 0.
PicturePeaks read_picture_peaks(const SampleData& s);

// read_picture_peaks of `s` (not null), read on this thread's first call for
// it. The reference lives until the next call.
// Thread: UI
const PicturePeaks& picture_peaks(const SharedSample& s);

// Reads the peaks of each loaded sample not read yet, so that the first frame
// showing one costs no more than the others.
// Thread: UI
void keep_picture_peaks(const DecodedSamples& samples);

}  // namespace quill
