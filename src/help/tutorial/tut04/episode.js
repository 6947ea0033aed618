// The slides of tutorial 4.
Deck.episode({
 "number": 4,
 "title": "Bass and chords",
 "slides": [
  {
   "title": "Bass and chords",
   "text": [
    "Now the BASS plays a line with one higher note, and CHORD adds two chords. On the way you play notes on the trig keys and give one trig its own note: a parameter lock.",
    "Coming from tutorial 3, carry on. Otherwise choose Tutorial 4 in the toolbar's Load example… list."
   ]
  },
  {
   "title": "Select the BASS",
   "steps": [
    "If REC is lit, press REC [F1] to leave GRID RECORDING.",
    "Press trig key 9 [Q]: the BASS, with the darker sound of tutorial 3, is the active track. The TRIG page shows NOTE C5 (60) on knob A: the note the BASS plays."
   ],
   "picture": "bass.webp",
   "alt": "The BASS active: SMP 9 and the TRIG page with NOTE C5 (60)",
   "tip": "If the screen shows other values than NOTE, VEL, LEN and PROB, press SRC [F6] and then TRIG [F5]."
  },
  {
   "title": "Play notes",
   "steps": [
    "Press KEYS [L]: KEYBOARD mode. The trig keys are now a keyboard for the active track.",
    "Trig keys 9 [Q] to 16 [I] are the white keys C D E F G A B C, and the lit keys above them the black keys. Play a few notes."
   ],
   "picture": "keys.webp",
   "alt": "KEYBOARD mode: the KEYS key lit, trig keys 2, 3, 5, 6, 7 and 9 to 16 lit white; the status bar says KEYBOARD mode: trig keys 9-16 = C D E F G A B C. UP/DOWN = octave"
  },
  {
   "title": "A higher note",
   "steps": [
    "Press trig key 9 [Q]: C5, the BASS's own note. Then hold trig key 3 [3]: D#5, three semitones higher.",
    "Switch between the two: D#5 is the note one trig of the bass line will get."
   ],
   "picture": "keys-d-sharp.webp",
   "alt": "KEYBOARD mode with trig key 3 held down"
  },
  {
   "title": "Which key plays which note",
   "steps": [
    "Release trig key 3 [3]. Hold FUNC [Tab] and press KEYS [L]: KEYBOARD SETUP shows the note of every trig key, and the SCALE, ROOT, FOLD and octave of the keyboard.",
    "Leave them as they are: press NO [Backspace] to go back."
   ],
   "picture": "keys-setup.webp",
   "alt": "The KEYBOARD SETUP screen: C#5 and D#5, F#5, G#5 and A#5 above C5 to C6; SCALE 1 CHROMATIC, ROOT C, FOLD OFF, OCT +0"
  },
  {
   "title": "Leave KEYBOARD mode",
   "steps": [
    "Press KEYS [L]: KEYBOARD mode off."
   ],
   "picture": "keys-off.webp",
   "alt": "The main screen with the BASS active; the status bar says KEYBOARD mode off"
  },
  {
   "title": "GRID RECORDING for the BASS",
   "steps": [
    "Press REC [F1]: GRID RECORDING. The BASS is still the active track (SMP 9), and it has no trigs yet."
   ],
   "picture": "grid.webp",
   "alt": "GRID RECORDING with the BASS: REC lit, no trig key lit, SMP 9 on the screen",
   "tip": "Not the BASS in the box? Select it: TRK [Shift] + trig key 9 [Q]."
  },
  {
   "title": "The first bass note",
   "steps": [
    "Press trig key 1 [1]: the bass plays with the kick on the first step."
   ],
   "picture": "bass-1.webp",
   "alt": "GRID RECORDING with the BASS: trig key 1 lit red"
  },
  {
   "title": "The bass line",
   "steps": [
    "Press trig keys 4 [4], 7 [7] and 11 [E].",
    "Press PLAY [Space] to hear the line with the beat, and STOP [Escape] when you like."
   ],
   "picture": "bass-line.webp",
   "alt": "GRID RECORDING with the BASS: trig keys 1, 4, 7 and 11 lit red"
  },
  {
   "title": "Hold a trig",
   "steps": [
    "Press and hold trig key 7 [7]. While it is held, the screen shows the values of that one trig: NOTE C5 (60), like the track."
   ],
   "picture": "hold-7.webp",
   "alt": "Trig key 7 held down; the screen shows NOTE C5 (60)",
   "tip": "Keep holding: a short press on a trig removes it."
  },
  {
   "title": "A parameter lock",
   "steps": [
    "Keep holding trig key 7 [7] and turn knob A [A/S] up three steps: NOTE shows D#5 (63), and the word NOTE turns light: this trig has its own NOTE, a lock."
   ],
   "picture": "note-lock.webp",
   "alt": "Trig key 7 held: NOTE shows D#5 (63) with the word NOTE on a lit plate, the sign of a lock"
  },
  {
   "title": "Let go",
   "steps": [
    "Release trig key 7 [7]. The trig stays, because a knob turned while it was held.",
    "The screen shows the track's own NOTE again, C5 (60). Only step 7 plays D#5: press PLAY [Space] and listen."
   ],
   "picture": "released.webp",
   "alt": "GRID RECORDING with the BASS: trig keys 1, 4, 7 and 11 lit red, NOTE C5 (60) on the screen",
   "tip": "A locked trig blinks in GRID RECORDING."
  },
  {
   "title": "Track value and lock",
   "steps": [
    "Now turn knob A [A/S] up two steps without holding a trig: the track's NOTE becomes D5 (62). Listen: the trigs 1, 4 and 11 play D5, step 7 keeps its D#5."
   ],
   "picture": "track-note.webp",
   "alt": "GRID RECORDING with the BASS: NOTE D5 (62) on the screen"
  },
  {
   "title": "Select the CHORD",
   "steps": [
    "Turn knob A [A/S] down two steps: NOTE C5 (60) again.",
    "Hold TRK [Shift] and press trig key 11 [E]: CHORD is the active track."
   ],
   "picture": "chord-select.webp",
   "alt": "TRK held: the trig keys show the tracks, trig key 11 brightest; the screen shows SMP 11 and NOTE C5 (60)"
  },
  {
   "title": "The CHORD track",
   "steps": [
    "Release TRK [Shift]. The CHORD has no trigs yet."
   ],
   "picture": "chord-empty.webp",
   "alt": "GRID RECORDING with the CHORD: no trig key lit, SMP 11 on the screen"
  },
  {
   "title": "Its sample",
   "steps": [
    "Hold SRC [F6]: the source of the CHORD in numbers. SAMP reads MINOR-CHORD: a whole chord in one sample, so one trig plays three notes."
   ],
   "picture": "chord-src.webp",
   "alt": "SRC held on the CHORD track: TUNE +0, PLAY FWD and SAMP MINOR-CHORD as numbers"
  },
  {
   "title": "The first chord",
   "steps": [
    "Release SRC [F6] and press TRIG [F5]: the TRIG page again.",
    "Press trig key 1 [1]."
   ],
   "picture": "chord-1.webp",
   "alt": "GRID RECORDING with the CHORD: trig key 1 lit red, the TRIG page on the screen"
  },
  {
   "title": "The second chord",
   "steps": [
    "Press trig key 7 [7]: the second chord comes with the high bass note.",
    "Press PLAY [Space] to hear the whole pattern."
   ],
   "picture": "chords.webp",
   "alt": "GRID RECORDING with the CHORD: trig keys 1 and 7 lit red"
  },
  {
   "title": "Leave GRID RECORDING",
   "steps": [
    "Press REC [F1]: GRID RECORDING off."
   ],
   "picture": "grid-off.webp",
   "alt": "REC dark, the CHORD's trig keys 1 and 7 lit dimly; the status bar says GRID RECORDING off"
  },
  {
   "title": "Listen to bass and chords alone",
   "steps": [
    "Hold FUNC [Tab] and press TRK [Shift]: MUTE mode."
   ],
   "picture": "mute-mode.webp",
   "alt": "MUTE mode: TRK lit green and all 16 trig keys lit green"
  },
  {
   "title": "Mute the drums",
   "steps": [
    "Press trig keys 1 [1], 2 [2] and 6 [6]: KICK, SNARE and HAT 1 are muted. While the pattern plays you hear the bass line and the chords alone."
   ],
   "picture": "solo.webp",
   "alt": "MUTE mode: trig keys 1, 2 and 6 dark, the others green"
  },
  {
   "title": "The drums again",
   "steps": [
    "Press trig keys 1 [1], 2 [2] and 6 [6] again: all tracks play."
   ],
   "picture": "unmuted.webp",
   "alt": "MUTE mode: all 16 trig keys green"
  },
  {
   "title": "Leave MUTE mode",
   "steps": [
    "Hold FUNC [Tab] and press TRK [Shift]: MUTE mode off."
   ],
   "picture": "mute-off.webp",
   "alt": "The main screen with the CHORD active, trig keys 1 and 7 lit dimly; the status bar says MUTE mode off"
  },
  {
   "title": "Look at the bass line again",
   "steps": [
    "Press trig key 9 [Q]: the BASS is the active track.",
    "Press REC [F1]: GRID RECORDING, with the bass line on trig keys 1, 4, 7 and 11."
   ],
   "picture": "bass-grid.webp",
   "alt": "GRID RECORDING with the BASS: trig keys 1, 4, 7 and 11 lit red"
  },
  {
   "title": "Check the lock",
   "steps": [
    "Hold trig key 7 [7] for a moment: the screen shows its lock, NOTE D#5 (63), on a lit plate.",
    "Let go after a moment, not at once: a short press would remove the trig."
   ],
   "picture": "check-lock.webp",
   "alt": "Trig key 7 held: NOTE D#5 (63) on a lit plate"
  },
  {
   "title": "Done",
   "text": [
    "Press REC [F1] to leave GRID RECORDING and STOP [Escape] to stop. BASS plays 1 4 7 11 with D#5 on step 7; CHORD plays 1 and 7. In tutorial 5 the pattern gets a second bar."
   ]
  }
 ]
});
