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
   "title": "Sends and overdrive",
   "text": [
    "A track's FX [F9] page holds the overdrive OVER on knob B and the send levels DEL and REV on knobs E and F."
   ],
   "steps": [
    "SNARE: REV 45.",
    "HAT 1: REV 12.",
    "CHORD: DEL 55, REV 35.",
    "BASS: OVER 25."
   ],
   "picture": "sends.webp",
   "alt": "The FX page of SNARE: REV 45",
   "tip": "Select each track with TRK [Shift] + its trig key first."
  },
  {
   "title": "Pan",
   "text": [
    "PAN is on knob G of the AMP [F8] page: C is the centre, L to the left, R to the right."
   ],
   "steps": [
    "HAT 1: PAN R12.",
    "HAT 2: PAN R20.",
    "CHORD: PAN L12."
   ],
   "picture": "pan.webp",
   "alt": "The AMP page of CHORD: PAN L12"
  },
  {
   "title": "The effects",
   "steps": [
    "Press FUNC [Tab] + FX [F9]: the SEND FX screen on its DELAY page.",
    "Turn knob A (TIME) to 24 and knob D (FDBK) to 45.",
    "Press DOWN [Down] for the REVERB page and turn knob B (DEC) to 70.",
    "Press NO [Backspace] to go back."
   ],
   "picture": "delay.webp",
   "alt": "SEND FX, DELAY 1/3: TIME 24, FDBK 45"
  },
  {
   "title": "Swing",
   "steps": [
    "Press TEMPO [F2].",
    "Turn knob D (SWING) up from 50% to 54%.",
    "Press TEMPO [F2] again to close the screen."
   ],
   "picture": "swing.webp",
   "alt": "The TEMPO screen: 120.0 BPM and SWING 54%"
  },
  {
   "title": "Done",
   "text": [
    "The beat has space and a light swing."
   ]
  }
 ]
});
