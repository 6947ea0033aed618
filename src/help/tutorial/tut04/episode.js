// The slides of tutorial 4.
Deck.episode({
 "number": 4,
 "title": "Bass and chords",
 "slides": [
  {
   "title": "Bass and chords",
   "text": [
    "Now the BASS plays a line with one higher note, and CHORD adds two chords."
   ]
  },
  {
   "title": "The bass line",
   "steps": [
    "Press REC [F1] for GRID RECORDING.",
    "Select BASS: TRK [Shift] + trig key 9 [Q].",
    "Press trig keys 1 [1], 4 [4], 7 [7] and 11 [E]."
   ],
   "picture": "bass-line.webp",
   "alt": "GRID RECORDING with BASS selected: trig keys 1, 4, 7 and 11 lit red"
  },
  {
   "title": "A parameter lock",
   "steps": [
    "The TRIG [F5] page shows NOTE on knob A. If the screen shows other values, press TRIG [F5] until NOTE is back.",
    "Hold trig key 7 [7].",
    "Turn knob A up until NOTE shows D#5 (63), then release the key: only this trig plays the higher note."
   ],
   "picture": "note-lock.webp",
   "alt": "Trig key 7 held: NOTE shows D#5 (63) on a lit plate, the sign of a lock",
   "tip": "Locks are how one trig gets its own value. A locked trig blinks in GRID RECORDING."
  },
  {
   "title": "The chords",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E].",
    "Press trig keys 1 [1] and 7 [7].",
    "Press PLAY [Space] to hear the whole pattern."
   ],
   "picture": "chords.webp",
   "alt": "CHORD selected (SMP 11): trig keys 1 and 7 lit red"
  },
  {
   "title": "Done",
   "text": [
    "BASS plays 1 4 7 11 with D#5 on step 7; CHORD plays 1 and 7."
   ]
  }
 ]
});
