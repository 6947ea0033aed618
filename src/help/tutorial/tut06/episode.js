// The slides of tutorial 6.
Deck.episode({
 "number": 6,
 "title": "Space and mix",
 "slides": [
  {
   "title": "Space and mix",
   "text": [
    "Reverb, delay, panning, overdrive and swing give the beat room and groove."
   ]
  },
  {
   "title": "Sends, pan and overdrive",
   "text": [
    "The send levels DEL and REV and the overdrive OVER are on a track's FX [F9] page; PAN is on its AMP [F8] page."
   ],
   "steps": [
    "SNARE: REV 45.",
    "HAT 1: REV 12, PAN R12.",
    "HAT 2: PAN R20.",
    "CHORD: DEL 55, REV 35, PAN L12.",
    "BASS: OVER 25."
   ],
   "tip": "Select each track with TRK [Shift] + its trig key first."
  },
  {
   "title": "The effects",
   "steps": [
    "Press FUNC [Tab] + FX [F9]: the SEND FX screen on its DELAY page.",
    "Turn TIME to 24 and FDBK to 45.",
    "Press DOWN [Down] for the REVERB page and turn DEC to 70.",
    "Press NO [Backspace] to go back."
   ]
  },
  {
   "title": "Swing",
   "steps": [
    "Press TEMPO [F2].",
    "Turn the swing knob to 54.",
    "Press TEMPO [F2] again to close the screen."
   ]
  },
  {
   "title": "Done",
   "text": [
    "The beat has space and a light swing."
   ]
  }
 ]
});
