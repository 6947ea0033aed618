// The slides of tutorial 7.
Deck.episode({
 "number": 7,
 "title": "More patterns",
 "slides": [
  {
   "title": "More patterns",
   "text": [
    "A song needs more than one pattern. You store A01 and make A02, A03 and A04 from it."
   ]
  },
  {
   "title": "Store A01",
   "steps": [
    "Press FUNC [Tab] + YES [Enter]: the pattern is stored in slot A01."
   ]
  },
  {
   "title": "Copy it",
   "steps": [
    "Press PTN [O].",
    "Hold trig key 1 [1] and press REC [F1]: A01 is copied.",
    "Hold trig key 2 [2] and press STOP [Escape]: A02 is the same. Do the same for A04."
   ]
  },
  {
   "title": "A02: the chorus",
   "steps": [
    "Press PTN [O] and trig key 2 [2].",
    "Give BASS, CHORD and GHOST TUNE 5 on their SRC [F6] page.",
    "GHOST: turn LEN on the TRIG [F5] page up to 32st, two bars, and place a trig on step 1.",
    "HAT 2: a trig on step 15.",
    "Store it: FUNC [Tab] + YES [Enter]."
   ]
  },
  {
   "title": "A03 and A04",
   "steps": [
    "Copy A02 to A03 as above and open it: PTN [O], trig key 3 [3].",
    "Set BASS TUNE -5, CHORD TUNE 7 and GHOST TUNE 7; store it with FUNC [Tab] + YES [Enter].",
    "Open A04 and clear the trigs of SNARE and BASS: select the track in GRID RECORDING and press FUNC [Tab] + PLAY [Space].",
    "Store A04 with FUNC [Tab] + YES [Enter]."
   ],
   "tip": "Store a pattern before you open another one, so that your changes stay."
  },
  {
   "title": "The snare fill",
   "steps": [
    "Open A01; in GRID RECORDING select SNARE and show page 2.",
    "Place trigs on steps 30, 31 and 32.",
    "Hold the three trig keys and turn the COND knob on the TRIG [F5] page to LST.",
    "Do the same on A03 and store both with FUNC [Tab] + YES [Enter]."
   ],
   "tip": "LST trigs play only in the last repeat of a song row."
  },
  {
   "title": "Done",
   "text": [
    "A01 is the verse with its fill, A02 and A03 the chorus, A04 the intro and outro."
   ]
  }
 ]
});
