#include "fx/send_effects.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "dsp/freq_law.hpp"
#include "util/num.hpp"

namespace quill {

namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float SQRT2 = std::numbers::sqrt2_v<float>;
constexpr float SMOOTHING = 0.0005f;  // delay time glide per frame
constexpr float COMB_INPUT = 0.03f;
constexpr float ALLPASS_FEEDBACK = 0.5f;

float fx(const FxValues& v, std::size_t i) noexcept { return float(v[i]); }

// (v/127)^2: the level law of the mixer.
float level(float v) noexcept {
    const float x = v / 127.0f;
    return x * x;
}

float limited(float hz, float rate) noexcept { return std::min(hz, 0.49f * rate); }

// The effects' high-pass: 1 Hz when off.
float high_pass_hz(float v, float rate) noexcept {
    return v < 1.0f ? 1.0f : limited(param_frequency(v), rate);
}

float low_pass_hz(float v, float rate) noexcept {
    return v > 126.0f ? 0.49f * rate : limited(param_frequency(v), rate);
}

// Linear interpolation at a fractional position, wrapped into the line.
float read_line(const std::vector<float>& line, double pos) noexcept {
    const auto n = static_cast<std::int64_t>(line.size());
    const double fl = std::floor(pos);
    const auto i = sat_cast<std::int64_t>(fl);
    const auto f = float(pos - fl);
    const float a = line[std::size_t(euclid_mod(i, n))];
    const float b = line[std::size_t(euclid_mod(i + 1, n))];
    return a + (b - a) * f;
}

float low(float& state, float coef, float x) noexcept {
    state += (x - state) * coef;
    return state;
}

float high(float& state, float coef, float x) noexcept {
    state += (x - state) * coef;
    return x - state;
}

float comb(Comb& c, float x, float feedback, float damp) noexcept {
    const float out = c.buffer[c.index];
    c.filter_store = c.filter_store * damp + out * (1.0f - damp);
    c.buffer[c.index] = c.filter_store * feedback + x * COMB_INPUT;
    if (++c.index >= c.buffer.size()) c.index = 0;
    return out;
}

float allpass(Allpass& a, float x) noexcept {
    const float b = a.buffer[a.index];
    a.buffer[a.index] = b * ALLPASS_FEEDBACK + x;
    if (++a.index >= a.buffer.size()) a.index = 0;
    return b - x;
}

float reverb_chain(std::vector<Comb>& combs, std::vector<Allpass>& allpasses, float x,
                   float feedback, float damp) noexcept {
    float sum = 0.0f;
    for (Comb& c : combs) sum += comb(c, x, feedback, damp);
    for (Allpass& a : allpasses) sum = allpass(a, sum);
    return sum;
}

}  // namespace

double delay_target_frames(float time, float tempo, float rate, std::size_t line_frames) noexcept {
    const double t = double(std::max(time, 1.0f)) * 60.0 / double(std::max(tempo, 1.0f)) *
                     (1.0 / 32.0) * double(rate);
    return std::min(t, double(line_frames) - 2.0);
}

void run_chorus(FxState& s, const FxValues& v, const StereoBus& send, StereoBus& out) noexcept {
    s.chorus_hp_coef = one_pole_coef(std::min(10.0f * std::pow(1000.0f, fx(v, fxid::CHO_HPF) / 127.0f),
                                              0.49f * s.rate),
                                     s.rate);
    const float phase_step = 0.005f * std::pow(200.0f, fx(v, fxid::SPD) / 127.0f) / s.rate;
    const float depth = fx(v, fxid::DPTH) / 127.0f * 0.004f * s.rate;
    const float base = 0.008f * s.rate;
    const float width = fx(v, fxid::WDTH) / 127.0f;
    const std::size_t n = s.chorus_line_l.size();
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const float x = high(s.chorus_hp, s.chorus_hp_coef, (send.l[i] + send.r[i]) / 2.0f);
        s.chorus_line_l[s.chorus_write] = x;
        s.chorus_line_r[s.chorus_write] = x;
        const float d_l = base + (std::sin(2.0f * PI * s.chorus_phase) + 1.0f) * depth;
        const float d_r = base + (std::sin(2.0f * PI * (s.chorus_phase + 0.25f)) + 1.0f) * depth;
        const double at = double(s.chorus_write) + double(n);
        const float tap_l = read_line(s.chorus_line_l, at - double(d_l));
        const float tap_r = read_line(s.chorus_line_r, at - double(d_r));
        const float m = (tap_l + tap_r) / 2.0f;
        out.l[i] = m + (tap_l - m) * width;
        out.r[i] = m + (tap_r - m) * width;
        s.chorus_write = (s.chorus_write + 1) % n;
        s.chorus_phase = wrap01(s.chorus_phase + phase_step);
    }
}

void run_delay(FxState& s, const FxValues& v, float tempo, const StereoBus& send,
               const StereoBus& chorus, float chorus_gain, StereoBus& out) noexcept {
    const std::size_t n = s.delay_line_l.size();
    const auto target = float(delay_target_frames(fx(v, fxid::TIME), tempo, s.rate, n));
    s.delay_hp_coef_l = s.delay_hp_coef_r = one_pole_coef(high_pass_hz(fx(v, fxid::DEL_HPF), s.rate), s.rate);
    s.delay_lp_coef_l = s.delay_lp_coef_r = one_pole_coef(low_pass_hz(fx(v, fxid::DEL_LPF), s.rate), s.rate);
    const float fb = fx(v, fxid::FDBK) / 127.0f * 1.1f;
    const bool ping_pong = v[fxid::X] >= 1;
    const float wid = fx(v, fxid::WID) / 64.0f;
    const float theta = (wid + 1.0f) * PI / 4.0f;
    const float pan_l = std::cos(theta) * SQRT2, pan_r = std::sin(theta) * SQRT2;
    const float spread = std::fabs(wid);
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        if (s.delay_time < 1.0f) s.delay_time = target;
        else s.delay_time += (target - s.delay_time) * SMOOTHING;
        const double at = double(s.delay_write) + double(n) - double(s.delay_time);
        const float t_l = read_line(s.delay_line_l, at);
        const float t_r = read_line(s.delay_line_r, at);
        const float f_l = low(s.delay_lp_l, s.delay_lp_coef_l, high(s.delay_hp_l, s.delay_hp_coef_l, t_l));
        const float f_r = low(s.delay_lp_r, s.delay_lp_coef_r, high(s.delay_hp_r, s.delay_hp_coef_r, t_r));
        const float in = ((send.l[i] + send.r[i]) + chorus_gain * (chorus.l[i] + chorus.r[i])) / 2.0f;
        if (ping_pong) {
            s.delay_line_l[s.delay_write] = std::tanh(in + f_r * fb);
            s.delay_line_r[s.delay_write] = std::tanh(f_l * fb);
            const float m = (t_l + t_r) / 2.0f;
            out.l[i] = m + (t_l - m) * spread;
            out.r[i] = m + (t_r - m) * spread;
        } else {
            const float w = std::tanh(in + f_l * fb);
            s.delay_line_l[s.delay_write] = w;
            s.delay_line_r[s.delay_write] = w;
            out.l[i] = t_l * pan_l;
            out.r[i] = t_l * pan_r;
        }
        s.delay_write = (s.delay_write + 1) % n;
    }
}

void run_reverb(FxState& s, const FxValues& v, const StereoBus& send, const StereoBus& delay,
                float delay_gain, const StereoBus& chorus, float chorus_gain,
                StereoBus& out) noexcept {
    s.reverb_hp_coef = one_pole_coef(high_pass_hz(fx(v, fxid::REV_HPF), s.rate), s.rate);
    s.reverb_lp_coef = one_pole_coef(low_pass_hz(fx(v, fxid::REV_LPF), s.rate), s.rate);
    const std::size_t n = s.predelay_line.size();
    // Whole frames: a fractional pre-delay is truncated.
    const auto pre = sat_cast<std::uint64_t>(
        std::min(fx(v, fxid::PRE) / 127.0f * 0.3f * s.rate, float(n - 1)));
    const float feedback = 0.7f + 0.28f * fx(v, fxid::DEC) / 127.0f;
    const float damp = clamp_nan(0.3f + 0.6f * (1.0f - fx(v, fxid::FREQ) / 127.0f), 0.0f, 0.95f) *
                       (1.0f - fx(v, fxid::GAIN) / 127.0f);
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        const float x = (send.l[i] + send.r[i]) / 2.0f +
                        (delay.l[i] + delay.r[i]) / 2.0f * delay_gain +
                        (chorus.l[i] + chorus.r[i]) / 2.0f * chorus_gain;
        s.predelay_line[s.predelay_write] = x;
        const float old = s.predelay_line[(s.predelay_write + n - pre) % n];
        s.predelay_write = (s.predelay_write + 1) % n;
        const float y = low(s.reverb_lp, s.reverb_lp_coef, high(s.reverb_hp, s.reverb_hp_coef, old));
        out.l[i] = reverb_chain(s.combs_l, s.allpasses_l, y, feedback, damp);
        out.r[i] = reverb_chain(s.combs_r, s.allpasses_r, y, feedback, damp);
    }
}

void run_send_effects(FxState& s, const FxValues& v, float tempo, MixRouting routing,
                      const SendBuses& sends, EffectOutputs& o, StereoBus& returns) noexcept {
    const float chorus_vol = level(fx(v, fxid::CHO_VOL));
    const float delay_vol = level(fx(v, fxid::DEL_VOL));
    const float reverb_vol = level(fx(v, fxid::REV_VOL));
    const bool chorus_on = routing.fx_oth(FX_CHORUS_TO_OTHERS);
    const float chorus_to_delay = chorus_on ? chorus_vol * fx(v, fxid::CHO_DEL) / 127.0f : 0.0f;
    const float chorus_to_reverb = chorus_on ? chorus_vol * fx(v, fxid::CHO_REV) / 127.0f : 0.0f;
    const float delay_to_reverb =
        routing.fx_oth(FX_DELAY_TO_REVERB) ? delay_vol * fx(v, fxid::DEL_REV) / 127.0f : 0.0f;

    run_chorus(s, v, sends.chorus, o.chorus);
    run_delay(s, v, tempo, sends.delay, o.chorus, chorus_to_delay, o.delay);
    run_reverb(s, v, sends.reverb, o.delay, delay_to_reverb, o.chorus, chorus_to_reverb, o.reverb);

    const float c = routing.main_oth(MAIN_CHORUS_RETURN) ? chorus_vol : 0.0f;
    const float d = routing.main_oth(MAIN_DELAY_RETURN) ? delay_vol : 0.0f;
    const float r = routing.main_oth(MAIN_REVERB_RETURN) ? reverb_vol : 0.0f;
    for (std::size_t i = 0; i < FX_BLOCK_FRAMES; ++i) {
        returns.l[i] += o.chorus.l[i] * c + o.delay.l[i] * d + o.reverb.l[i] * r;
        returns.r[i] += o.chorus.r[i] * c + o.delay.r[i] * d + o.reverb.r[i] * r;
    }
}

}  // namespace quill
