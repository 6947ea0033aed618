// The slides of tutorial 6.
Deck.episode({
 "number": 6,
 "title": "Space and mix",
 "slides": [
  {
   "title": "Space and mix",
   "text": [
    "Your two-bar beat is dry and every sound sits in the middle. In this tutorial you send sounds into the reverb and the delay, give the bass some dirt, spread the hats and the chords to the sides and add a touch of swing.",
    "You start from the pattern of tutorial 5."
   ],
   "picture": "t6-01-start.webp",
   "alt": "The panel with the pattern of tutorial 5: KICK's trigs on trig keys 1, 5, 9 and 13; two page lights above PAGE"
  },
  {
   "title": "Go on, or load the example",
   "steps": [
    "Go on with your project of tutorial 5, or load it fresh: in the toolbar click Load example…, choose Tutorial 6 · Space and mix and click Load.",
    "If GRID RECORDING is still on (REC lit red), press REC [F1] to switch it off: this tutorial only turns knobs."
   ],
   "picture": "t6-02-confirm.webp",
   "alt": "The question Are you sure? This loads the example project of Tutorial 6, with the buttons Load and Cancel"
  },
  {
   "title": "Sends: the FX page",
   "text": [
    "Three send effects are shared by all tracks: a delay, a reverb and a chorus. Each track decides how much of its sound it sends into each of them."
   ],
   "steps": [
    "Select SNARE: hold TRK [Shift] and press trig key 2 [2].",
    "Press FX [F9]: the track's FX page. Knob E is DEL (to the delay), knob F is REV (to the reverb), knob G is CHR (to the chorus); knob B is OVER, the track's own overdrive."
   ],
   "picture": "t6-03-snare-fx.webp",
   "alt": "The FX page of SNARE (SMP 2): BR, OVER, SRR and ROUT on top, DEL, REV, CHR and OD.RT below, all sends at zero"
  },
  {
   "title": "Reverb on the snare",
   "steps": [
    "Turn knob F [C/V] up until REV is at 45: hold FUNC [Tab] and press V five times (8 steps a press), then let go of FUNC and press V five times more.",
    "The snare gets a room around it. The dial above REV turns, and the ring around knob F shows how far."
   ],
   "picture": "t6-04-snare-rev.webp",
   "alt": "The FX page of SNARE with the REV dial turned a third of the way up, and the ring around knob F as far",
   "tip": "Long turns: hold FUNC [Tab] while you turn and each step moves 8, or hold the knob's key and it keeps turning. The mouse turns knobs too: drag up or down, or use the wheel."
  },
  {
   "title": "Read the numbers",
   "steps": [
    "Hold FX [F9]: while a page key is held, the screen shows the page's values as numbers. REV reads 45.",
    "Let go of FX."
   ],
   "picture": "t6-05-snare-numbers.webp",
   "alt": "FX held: the FX page of SNARE as numbers, REV 45 and every other send 0"
  },
  {
   "title": "A little reverb on HAT 1",
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6]. The FX page stays on the screen, now for HAT 1.",
    "Turn knob F [C/V] up to REV 12: just a hint of room."
   ],
   "picture": "t6-06-hat-rev.webp",
   "alt": "The FX page of HAT 1 (SMP 6) with REV turned up a little"
  },
  {
   "title": "CHORD: the FX page",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E]. Its sends are all at zero."
   ],
   "picture": "t6-07-chord-fx.webp",
   "alt": "The FX page of CHORD (SMP 11), all sends at zero"
  },
  {
   "title": "Delay on the chords",
   "steps": [
    "Turn knob E [Z/X] up to DEL 55 (FUNC [Tab] + X six times, then X seven times): the chords echo."
   ],
   "picture": "t6-08-chord-del.webp",
   "alt": "The FX page of CHORD with the DEL dial turned almost halfway up"
  },
  {
   "title": "And reverb",
   "steps": [
    "Turn knob F [C/V] up to REV 35 (FUNC [Tab] + V four times, then V three times)."
   ],
   "picture": "t6-09-chord-rev.webp",
   "alt": "The FX page of CHORD with DEL and REV turned up"
  },
  {
   "title": "Dirt on the bass",
   "steps": [
    "Select BASS: TRK [Shift] + trig key 9 [Q].",
    "Turn knob B [D/F] up to OVER 25 (FUNC [Tab] + F three times, then F once): the overdrive makes the bass growl and stand out."
   ],
   "picture": "t6-10-bass-over.webp",
   "alt": "The FX page of BASS (SMP 9) with the OVER dial turned up a little"
  },
  {
   "title": "Check the bass",
   "steps": [
    "Hold FX [F9] to read the numbers: OVER 25, the sends at 0. Let go."
   ],
   "picture": "t6-11-bass-numbers.webp",
   "alt": "FX held: the FX page of BASS as numbers, OVER 25"
  },
  {
   "title": "Pan: the AMP page",
   "text": [
    "PAN places a track between the left and the right speaker."
   ],
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6].",
    "Press AMP [F8]: the amplitude envelope on top, and below it PAN on knob G. C is the centre."
   ],
   "picture": "t6-12-hat-amp.webp",
   "alt": "The AMP page of HAT 1: the envelope picture with ATK, HOLD and DEC, below it RSET, MODE, PAN C and VOL"
  },
  {
   "title": "HAT 1 to the right",
   "steps": [
    "Turn knob G [B/N] up to PAN R12: a little to the right."
   ],
   "picture": "t6-13-hat-pan.webp",
   "alt": "The AMP page of HAT 1 with PAN R12"
  },
  {
   "title": "HAT 2 further right",
   "steps": [
    "Select HAT 2: TRK [Shift] + trig key 7 [7].",
    "Turn knob G [B/N] up to PAN R20 (FUNC [Tab] + N twice, then N four times)."
   ],
   "picture": "t6-14-hat2-pan.webp",
   "alt": "The AMP page of HAT 2 (SMP 7) with PAN R20"
  },
  {
   "title": "CHORD to the left",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E].",
    "Turn knob G [B/N] down to PAN L12: the chords answer the hats from the other side."
   ],
   "picture": "t6-15-chord-pan.webp",
   "alt": "The AMP page of CHORD with PAN L12"
  },
  {
   "title": "Check the pan",
   "steps": [
    "Hold AMP [F8]: the numbers of the AMP page; PAN reads L12. Let go."
   ],
   "picture": "t6-16-chord-numbers.webp",
   "alt": "AMP held: the AMP page of CHORD as numbers: ATK 0, HOLD NOTE, DEC 80, RSET ON, MODE AHD, PAN L12, VOL 127"
  },
  {
   "title": "The effects themselves",
   "text": [
    "The sends decide how much goes in; the SEND FX screen decides what the delay, the reverb and the chorus do with it. These settings belong to the pattern."
   ],
   "steps": [
    "Hold FUNC [Tab] and press FX [F9]: the SEND FX screen opens on DELAY 1/3."
   ],
   "picture": "t6-17-delay.webp",
   "alt": "The SEND FX screen, DELAY 1/3: TIME 32, X OFF, WID +0, FDBK 50, HPF 0, LPF 127, REV 0, VOL 100",
   "tip": "UP [Up] and DOWN [Down] choose the page of the SEND FX screen: DELAY, REVERB and CHORUS."
  },
  {
   "title": "Delay time",
   "steps": [
    "Turn knob A [A/S] down from 32 to TIME 24: FUNC [Tab] + A once. TIME counts 128th notes: 32 is a quarter note, 24 is three 16th steps between the echoes."
   ],
   "picture": "t6-18-delay-time.webp",
   "alt": "DELAY 1/3 with TIME 24"
  },
  {
   "title": "Delay feedback",
   "steps": [
    "Turn knob D [J/K] down to FDBK 45: the echoes fade a little sooner."
   ],
   "picture": "t6-19-delay-fdbk.webp",
   "alt": "DELAY 1/3 with TIME 24 and FDBK 45"
  },
  {
   "title": "The reverb",
   "steps": [
    "Press DOWN [Down]: REVERB 2/3."
   ],
   "picture": "t6-20-reverb.webp",
   "alt": "The SEND FX screen, REVERB 2/3, with DEC on knob B"
  },
  {
   "title": "A longer reverb",
   "steps": [
    "Turn knob B [D/F] up to DEC 70: the room rings a little longer."
   ],
   "picture": "t6-21-reverb-dec.webp",
   "alt": "REVERB 2/3 with DEC 70"
  },
  {
   "title": "The chorus",
   "steps": [
    "Press DOWN [Down] once more: CHORUS 3/3. No track sends to it yet; leave it as it is."
   ],
   "picture": "t6-22-chorus.webp",
   "alt": "The SEND FX screen, CHORUS 3/3"
  },
  {
   "title": "The MIXER",
   "text": [
    "The MIXER holds the master compressor and the levels of the tracks and the effects."
   ],
   "steps": [
    "Press NO [Backspace]: the main screen.",
    "Hold FUNC [Tab] and press MOD [F10]: the MIXER opens on COMPRESSOR 1/5 (or on the page it showed last). Leave it as it is."
   ],
   "picture": "t6-23-mixer.webp",
   "alt": "The MIXER, COMPRESSOR 1/5: THR, ATK, REL, MUP, RAT, SCS, SCF, MIX"
  },
  {
   "title": "Track levels",
   "steps": [
    "Press FUNC [Tab] + MOD [F10] again: INT MIXER 1 2/5, the levels of tracks 1 to 8. The next page holds tracks 9 to 16."
   ],
   "picture": "t6-24-mixer-levels.webp",
   "alt": "The MIXER, INT MIXER 1 2/5: the levels of TRK1 to TRK8, all 100"
  },
  {
   "title": "Effect levels",
   "steps": [
    "Press FUNC [Tab] + MOD [F10] twice more: FX MIXER 4/5. CHR, DEL and REV are how loud the three effects come back."
   ],
   "picture": "t6-25-mixer-fx.webp",
   "alt": "The MIXER, FX MIXER 4/5: CHR 100, DEL 100, REV 100"
  },
  {
   "title": "Listen in MUTE mode",
   "text": [
    "To hear what a track adds to the mix, mute it for a moment."
   ],
   "steps": [
    "Press NO [Backspace]: the main screen.",
    "Press PLAY [Space] to play the pattern.",
    "Hold FUNC [Tab] and press TRK [Shift]: MUTE mode. The trig keys light green, one for each track that plays."
   ],
   "picture": "t6-26-mute-mode.webp",
   "alt": "MUTE mode: TRK lit green and all sixteen trig keys green; the status bar says MUTE mode: trig keys mute tracks"
  },
  {
   "title": "Mute the chords",
   "steps": [
    "Press trig key 11 [E]: its light goes out, CHORD is muted. Listen without the chords and their echoes.",
    "Press trig key 11 [E] again: CHORD is back."
   ],
   "picture": "t6-27-mute-chord.webp",
   "alt": "MUTE mode with trig key 11 dark: CHORD muted, all other trig keys green"
  },
  {
   "title": "Leave MUTE mode",
   "steps": [
    "Check that trig key 11 is green again, then hold FUNC [Tab] and press TRK [Shift]: MUTE mode off.",
    "Press STOP [Escape]."
   ],
   "picture": "t6-28-mute-off.webp",
   "alt": "The main screen again; the status bar says MUTE mode off"
  },
  {
   "title": "Swing",
   "text": [
    "Swing delays every second 16th step a little, so the beat shuffles."
   ],
   "steps": [
    "Press TEMPO [F2]: the TEMPO screen. BPM 120.0 at the left, SWING 50% at the right: no swing yet."
   ],
   "picture": "t6-29-tempo.webp",
   "alt": "The TEMPO screen: 120.0 BPM, SWING 50%, and below METRO OFF, SIG. 4/4, PREROLL OFF, VOL 80"
  },
  {
   "title": "A light shuffle",
   "steps": [
    "Turn knob D [J/K] up to 54%.",
    "Press TEMPO [F2] again to close the screen, then PLAY [Space] and listen; STOP [Escape] when you are done."
   ],
   "picture": "t6-30-swing.webp",
   "alt": "The TEMPO screen with SWING 54%"
  },
  {
   "title": "Done",
   "text": [
    "The beat has room now: reverb on the snare and the hats, echoing chords on the left, hats on the right, a bass with some grit and a light swing.",
    "In tutorial 7 you make more patterns from this one: a chorus, an intro and a fill."
   ]
  }
 ]
});
