// Written by tools/make_treska_tables.cpp; do not edit by hand.
//
// Modulator-to-carrier intervals in semitones, read with linear interpolation
// at HARM x 128. Each useful ratio holds for three entries; straight ramps join
// them. The last entry repeats the one before it, as the interpolation guard.
#include "treska/engine/fm_ratio_table.hpp"

namespace quill::treska {

const std::array<float, FM_RATIO_TABLE_SIZE> FM_RATIO_SEMITONES = {
    -12.0f, -12.0f, -12.0f, -11.8400002f, -11.8400002f, -11.8400002f,
    -11.1099997f, -10.3800001f, -9.64999962f, -8.92000008f, -8.18999958f, -7.46000004f,
    -6.73000002f, -6.0f, -6.0f, -6.0f, -5.54551172f, -5.09102345f,
    -4.63653469f, -4.18204641f, -4.18204641f, -4.18204641f, -3.65929055f, -3.13653493f,
    -2.61377907f, -2.09102321f, -1.56826746f, -1.0455116f, -0.522755802f, 0.0f,
    0.0f, 0.0f, 0.159999996f, 0.159999996f, 0.159999996f, 0.889999986f,
    1.62f, 2.3499999f, 3.07999992f, 3.80999994f, 4.53999996f, 5.26999998f,
    6.0f, 6.0f, 6.0f, 6.45448828f, 6.90897655f, 7.36346531f,
    7.81795359f, 7.81795359f, 7.81795359f, 8.28553009f, 8.75310612f, 9.2206831f,
    9.68825912f, 9.68825912f, 9.68825912f, 10.2661943f, 10.8441296f, 11.4220648f,
    12.0f, 12.0f, 12.0f, 12.1599998f, 12.1599998f, 12.1599998f,
    12.629775f, 13.0995502f, 13.5693254f, 14.0390997f, 14.0390997f, 14.0390997f,
    14.9076195f, 15.7761393f, 16.644659f, 17.5131798f, 17.5131798f, 17.5131798f,
    18.0f, 18.0f, 18.0f, 18.5097752f, 19.0195503f, 19.0195503f,
    19.0195503f, 19.8179531f, 19.8179531f, 19.8179531f, 20.6638641f, 21.5097752f,
    21.5097752f, 21.5097752f, 22.1323318f, 22.7548866f, 23.3774433f, 24.0f,
    24.0f, 24.0f, 24.5097752f, 25.0195503f, 25.0195503f, 25.0195503f,
    25.4740391f, 25.9285259f, 26.3830147f, 26.8375034f, 26.8375034f, 26.8375034f,
    27.3503208f, 27.8631363f, 27.8631363f, 27.8631363f, 28.3973522f, 28.9315681f,
    29.4657841f, 30.0f, 30.0f, 30.0f, 30.75f, 31.5f,
    32.25f, 33.0f, 33.75f, 34.5f, 35.25f, 36.0f,
    36.0f, 36.0f, 36.0f, 36.0f,
};

}  // namespace quill::treska

#include "treska/utils/interpolate.hpp"
#include "util/num.hpp"

namespace quill::treska {

float fm_ratio_semitones(float harmonics) noexcept {
    return interpolate(FM_RATIO_SEMITONES.data(), clamp_nan(harmonics, 0.0f, 1.0f), 128.0f);
}

}  // namespace quill::treska
