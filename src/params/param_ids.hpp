// Ids of the track parameters (rows of PARAM_DEFS), by the page that shows
// them. An id is at once the index into a track's values, the lock id of a
// trig lock and the index of every per-parameter array of the engine.
#pragma once

namespace quill::pid {

// the trig page: the locks every trig carries
inline constexpr int NOTE = 0, VEL = 1, LEN = 2, PROB = 3;
// the source page: the sample machines, then Treska's model and knobs
inline constexpr int TUNE = 4, PLAY = 5, SAMP = 6, STRT = 7, SLEN = 8, LEV = 9, MODL = 10, HARM = 11,
                     TIMB = 12, MORP = 13, SYN_DEC = 14, LPG = 15, AUX = 16;
// the filter: cutoff, resonance and the multi-mode filter's type
inline constexpr int FREQ = 17, RESO = 18, TYPE = 19;
// the amp: its envelope and the track's pan and volume
inline constexpr int ATK = 20, HOLD = 21, DEC = 22, PAN = 23, VOL = 24;
// the track effects and the sends
inline constexpr int BR = 25, OVER = 26, SRR = 27, ROUT = 28, DEL = 29, REV = 30, CHR = 31, OD_RT = 32;
// the three LFOs, eight ids each: LFO n's are LFO 1's plus LFO_STRIDE * (n - 1)
inline constexpr int LFO1_SPD = 33, LFO1_MULT = 34, LFO1_FADE = 35, LFO1_DEST = 36, LFO1_WAVE = 37,
                     LFO1_SPH = 38, LFO1_MODE = 39, LFO1_DEP = 40;
inline constexpr int LFO2_SPD = 41, LFO2_MULT = 42, LFO2_FADE = 43, LFO2_DEST = 44, LFO2_WAVE = 45,
                     LFO2_SPH = 46, LFO2_MODE = 47, LFO2_DEP = 48;
inline constexpr int LFO3_SPD = 49, LFO3_MULT = 50, LFO3_FADE = 51, LFO3_DEST = 52, LFO3_WAVE = 53,
                     LFO3_SPH = 54, LFO3_MODE = 55, LFO3_DEP = 56;
inline constexpr int LFO_STRIDE = 8;
// the amp envelope's sustain and release (ADSR mode), reset and mode
inline constexpr int AMP_SUS = 57, AMP_REL = 58, AMP_RSET = 59, AMP_MODE = 60;
// the filter envelope, key tracking, the base-width filter and the envelope's reset
inline constexpr int FLT_ATK = 61, FLT_DEC = 62, FLT_SUS = 63, FLT_REL = 64, FLT_ENV = 65, FLT_DEL = 66,
                     KEY_T = 67, BASE = 68, WIDTH = 69, BW_RT = 70, FLT_RSET = 71;
// the filter machine and its own knobs
inline constexpr int MACH = 72, EQ_GAIN = 73, EQ_Q = 74, FDBK = 75, LPF = 76, LEGACY_TYPE = 77;
// the trig page's second half
inline constexpr int LFO_T = 78, FLT_T = 79, FILL = 80, COND = 81, RTRG = 82, VFAD = 83, RLEN = 84,
                     RATE = 85, PTIM = 86, PORT = 87;
// the sample machines' own knobs
inline constexpr int LOOP = 88, BARS = 89, SLICE = 90, SLICE_LEN = 91, GRID = 92, SEG = 93, WERP_MODE = 94;
// SETUP: the keyboard settings and PORTAMENTO
inline constexpr int LEGATO = 95, NOTE_PRIORITY = 96, VEL_TO_VOL = 97, OCTAVE = 98, PITCH_BEND_DEPTH = 99,
                     SLOPE = 100, AMOUNT = 101, STYLE = 102, LEGATO_ONLY = 103, GATING = 104;
// SETUP's modulation by its six sources (key tracking, velocity, aftertouch,
// pitch bend, modulation wheel, breath): source s's destination k (0..3) is
// MOD_DEST + MOD_STRIDE * s + k, its depth MOD_DEP + MOD_STRIDE * s + k
inline constexpr int MOD_DEST = 105, MOD_DEP = 109, MOD_STRIDE = 8;
// the MIDI machine: channel, program, controllers, chord notes, then the
// sixteen control values (VAL1 + n) and their control numbers (SEL1 + n)
inline constexpr int CHAN = 153, BANK = 154, SBNK = 155, PROG = 156, PB = 157, AT = 158, MW = 159,
                     BC = 160, NOT2 = 161, NOT3 = 162, NOT4 = 163, VAL1 = 164, SEL1 = 180;

}  // namespace quill::pid
