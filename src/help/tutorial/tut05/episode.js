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
    "Press PAGE [P] once: LEN shows 32, the pattern has two pages of 16 steps.",
    "Press NO [Backspace] to go back."
   ],
   "picture": "page-setup.webp",
   "alt": "PAGE SETUP: LEN 32, SPEED 1X, PAGES 2"
  },
  {
   "title": "Copy bar 1 to bar 2",
   "steps": [
    "Press REC [F1] for GRID RECORDING and select KICK: TRK [Shift] + trig key 1 [1].",
    "Hold PAGE [P] and press REC [F1]: the page on the trig keys, page 1, is copied.",
    "Hold PAGE [P] and press trig key 2 [2]: page 2 shows.",
    "Hold PAGE [P] and press STOP [Escape]: the copy is pasted (TRACK PAGE PASTED).",
    "Do the same for SNARE, HAT 1, BASS and CHORD: select the track, show page 1 with PAGE [P] + trig key 1 [1], copy it, show page 2 and paste."
   ],
   "picture": "bar-two.webp",
   "alt": "KICK on page 2 (the second page light on): trig keys 1, 5, 9 and 13 lit, the status bar showing TRACK PAGE PASTED",
   "tip": "The copy takes the locks too: BASS step 23 plays D#5 like step 7."
  },
  {
   "title": "Vary bar 2",
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6]. With page 2 on the trig keys, a short press of trig key 15 [U] removes step 31.",
    "Select HAT 2: TRK [Shift] + trig key 7 [7]; press trig key 15 [U].",
    "Select BASS: TRK [Shift] + trig key 9 [Q]. Hold trig key 15 [U]: a trig is placed; keep holding and turn knob A (NOTE) down to G4 (55)."
   ],
   "picture": "bass-note.webp",
   "alt": "BASS on page 2 with trig key 15 held: NOTE shows G4 (55) on a lit plate"
  },
  {
   "title": "A trig that may play",
   "steps": [
    "Select HAT 1 again; hold trig key 16 [I] for step 32.",
    "Keep holding and turn knob D (PROB) down to 50%: the trig plays half of the time."
   ],
   "picture": "maybe.webp",
   "alt": "HAT 1 on page 2 with trig key 16 held: PROB shows 50% on a lit plate"
  },
  {
   "title": "Done",
   "text": [
    "The pattern has two bars, and the end of bar 2 changes every time. Press REC [F1] to leave GRID RECORDING."
   ]
  }
 ]
});
