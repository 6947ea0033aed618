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
   ]
  },
  {
   "title": "A parameter lock",
   "steps": [
    "Press TRIG [F5].",
    "Hold trig key 7 [7].",
    "Turn the NOTE knob up until the screen shows D#5 (note 63), then release the key: only this trig plays the higher note."
   ],
   "tip": "Locks are how one trig gets its own value."
  },
  {
   "title": "The chords",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E].",
    "Press trig keys 1 [1] and 7 [7].",
    "Press PLAY [Space] to hear the whole pattern."
   ]
  },
  {
   "title": "Done",
   "text": [
    "BASS plays 1 4 7 11 with D#5 on step 7; CHORD plays 1 and 7."
   ]
  }
 ]
});
