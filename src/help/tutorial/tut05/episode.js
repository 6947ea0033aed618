// The slides of tutorial 5.
Deck.episode({
 "number": 5,
 "title": "Make it move",
 "slides": [
  {
   "title": "Make it move",
   "text": [
    "A second bar makes the pattern move: the pattern becomes 32 steps, and bar 2 varies bar 1."
   ]
  },
  {
   "title": "32 steps",
   "steps": [
    "Press FUNC [Tab] + PAGE [P]: the PAGE SETUP screen.",
    "Press PAGE [P] once: the pattern has 32 steps.",
    "Press NO [Backspace] to go back."
   ]
  },
  {
   "title": "Copy bar 1 to bar 2",
   "steps": [
    "Press REC [F1] for GRID RECORDING and select KICK.",
    "Hold PAGE [P] and press REC [F1]: page 1 of the track is copied.",
    "Hold PAGE [P] and press trig key 2 [2]: page 2 shows.",
    "Hold PAGE [P] and press STOP [Escape]: the copy is pasted.",
    "Do the same for SNARE, HAT 1, BASS and CHORD; go back to page 1 with PAGE [P] + trig key 1 [1]."
   ],
   "tip": "The copy takes the locks too: BASS step 23 plays D#5 like step 7."
  },
  {
   "title": "Vary bar 2",
   "steps": [
    "Select HAT 1 and show page 2 with PAGE [P] + trig key 2 [2]. Remove step 31 with a short press of trig key 15 [U].",
    "Select HAT 2: TRK [Shift] + trig key 7 [7]; press trig key 15 [U].",
    "Select BASS; press trig key 15 [U], hold it and turn the NOTE knob on the TRIG [F5] page down to G4 (note 55)."
   ]
  },
  {
   "title": "A trig that may play",
   "steps": [
    "Select HAT 1; press trig key 16 [I] for step 32.",
    "Hold it and turn the PROB knob on the TRIG [F5] page to 50%: it plays half of the time."
   ]
  },
  {
   "title": "Done",
   "text": [
    "The pattern has two bars, and the end of bar 2 changes every time."
   ]
  }
 ]
});
