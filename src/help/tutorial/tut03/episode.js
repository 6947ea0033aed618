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
    "Press FLTR [F7]. FREQ is on knob E, RESO on knob F.",
    "Turn knob E down from 127 to 70: the sound gets darker.",
    "Turn knob F up from 0 to 50: the filter sings at its frequency.",
    "Hold FLTR [F7] to read the numbers."
   ],
   "picture": "filter.webp",
   "alt": "FLTR held on the BASS track: the screen shows FREQ 70 and RESO 50 as numbers",
   "tip": "Every press of FLTR [F7] also moves to the other half of the page (DEL, KEY.T, BASE, WIDTH). Press it once more when FREQ and RESO are not on the screen."
  },
  {
   "title": "Other pages",
   "text": [
    "SRC [F6] shows the machine's own values, AMP [F8] the envelope, pan and volume, FX [F9] the track effects and sends, MOD [F10] the LFOs. FUNC [Tab] + SRC [F6] opens the machine list, where a track can become a synthesiser (TRESKA); NO [Backspace] closes it."
   ],
   "picture": "machines.webp",
   "alt": "The machine list of track 9: ONESHOT marked, then WERP, STRETCH, REPITCH, SLICE and GRID"
  },
  {
   "title": "Done",
   "text": [
    "BASS now has FREQ 70 and RESO 50. In the next tutorial it plays a line."
   ]
  }
 ]
});
