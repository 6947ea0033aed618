// The slides of tutorial 7.
Deck.episode({
 "number": 7,
 "title": "More patterns",
 "slides": [
  {
   "title": "More patterns",
   "text": [
    "A song needs more than one pattern. You make A02, A03 and A04 from A01, the beat you have built."
   ]
  },
  {
   "title": "Patterns keep your changes",
   "text": [
    "The pattern on the screen is A01 (top left). When you open another pattern, the changes of the one you leave stay in it."
   ],
   "tip": "FUNC [Tab] + YES [Enter] keeps a copy of the pattern as it is; FUNC [Tab] + NO [Backspace] brings that copy back when an experiment goes wrong."
  },
  {
   "title": "Copy it",
   "steps": [
    "Press PTN [O]: pattern mode, the trig keys are the patterns A01 to A16.",
    "Hold trig key 1 [1] and press REC [F1]: PATTERN A01 COPIED.",
    "Hold trig key 2 [2] and press STOP [Escape]: PATTERN A02 PASTED. Do the same with trig key 4 [4] for A04."
   ],
   "picture": "copy.webp",
   "alt": "Pattern mode: PTN lit, trig key 1 red for the open A01, trig key 2 lit for A02; the status bar showing PATTERN A02 PASTED"
  },
  {
   "title": "A02: the chorus",
   "steps": [
    "In pattern mode press trig key 2 [2]: A02 opens. (When PTN [O] is not lit, press it first.)",
    "Give BASS, CHORD and GHOST TUNE +5: select each and turn knob A on its SRC [F6] page.",
    "GHOST: on the TRIG [F5] page turn knob C (LEN) up to 32ST, two bars.",
    "Press REC [F1] for GRID RECORDING. GHOST: a trig on step 1 [1]. HAT 2: a trig on step 15 [U]."
   ],
   "picture": "chorus.webp",
   "alt": "A02 with GHOST selected (SMP 12): LEN 32ST and a trig on step 1"
  },
  {
   "title": "A03 and A04",
   "steps": [
    "Copy A02 to A03 as above: PTN [O], hold trig key 2 [2] and press REC [F1], hold trig key 3 [3] and press STOP [Escape]. Then press trig key 3 [3] to open A03.",
    "On the SRC [F6] page set BASS TUNE -5, CHORD TUNE +7 and GHOST TUNE +7 with knob A.",
    "Open A04: PTN [O], trig key 4 [4].",
    "Clear the trigs of SNARE and BASS: in GRID RECORDING select the track and press FUNC [Tab] + PLAY [Space] (TRACK CLEARED)."
   ]
  },
  {
   "title": "The snare fill",
   "steps": [
    "Open A03; in GRID RECORDING select SNARE and show page 2 with PAGE [P] + trig key 2 [2].",
    "Place trigs on steps 30, 31 and 32: trig keys 14 [Y], 15 [U] and 16 [I].",
    "Press TRIG [F5], hold the three trig keys and turn knob H (COND) up to LST.",
    "Open A01 and do the same there. A01 stays open for the next tutorial."
   ],
   "picture": "fill.webp",
   "alt": "SNARE on page 2 with trig keys 14, 15 and 16 held: COND shows LST on a lit plate",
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
