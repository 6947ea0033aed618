// The slides of tutorial 3.
Deck.episode({
 "number": 3,
 "title": "Choose and shape sounds",
 "slides": [
  {
   "title": "Choose and shape sounds",
   "text": [
    "The beat needs a bass. Here you shape the BASS sound with its filter."
   ]
  },
  {
   "title": "Select the bass",
   "steps": [
    "Press TRK [Shift] + trig key 9 [Q]: BASS is the active track.",
    "Press trig key 9 [Q] a few times to hear it."
   ]
  },
  {
   "title": "The filter page",
   "steps": [
    "Press FLTR [F7].",
    "Turn the FREQ knob down to 70: the sound gets darker.",
    "Turn the RESO knob up to 50: the filter sings at its frequency."
   ],
   "tip": "The screen shows each knob's value while you turn it."
  },
  {
   "title": "Other pages",
   "text": [
    "SRC [F6] shows the machine's own values, AMP [F8] the envelope, FX [F9] the track effects and sends, MOD [F10] the LFOs. FUNC [Tab] + SRC [F6] opens the machine list, where a track can become a synthesiser."
   ]
  },
  {
   "title": "Done",
   "text": [
    "BASS now has FREQ 70 and RESO 50. In the next tutorial it plays a line."
   ]
  }
 ]
});
