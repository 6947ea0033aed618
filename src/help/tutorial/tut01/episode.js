// The slides of tutorial 1.
Deck.episode({
 "number": 1,
 "title": "Intro to Concepts",
 "slides": [
  {
   "title": "Welcome to Quillbeat",
   "text": [
    "Quillbeat is a sampler, synthesiser and step sequencer with the panel of a hardware box. In eight short tutorials you build one song, step by step.",
    "This first tutorial shows the panel and the ideas you need: tracks, trigs, patterns, pages and knobs."
   ],
   "tip": "Every panel key has a PC key. The tutorials name it in brackets: PLAY [Space]."
  },
  {
   "title": "Load the demo project",
   "steps": [
    "In the toolbar, click Load example….",
    "Choose the entry for tutorials 1 and 2 and confirm.",
    "The demo project opens: 16 sounds of the demo kit and a simple beat."
   ]
  },
  {
   "title": "Play and stop",
   "steps": [
    "Press PLAY [Space]: the beat plays.",
    "Press PLAY [Space] again: it pauses; once more and it goes on.",
    "Press STOP [Escape] to stop."
   ],
   "keys": [
    "PLAY [Space]",
    "STOP [Escape]"
   ]
  },
  {
   "title": "Tracks",
   "text": [
    "The demo kit has 16 tracks: KICK on track 1, SNARE on 2, TOM on 3, PERC on 5, HAT 1 and HAT 2 on 6 and 7, BASS on 9, LEAD on 10, CHORD on 11 and GHOST on 12."
   ],
   "steps": [
    "Press trig key 1 [1]: the KICK plays and becomes the active track.",
    "Press trig key 9 [Q]: the BASS plays.",
    "Hold TRK [Shift] and press trig key 2 [2]: SNARE is selected."
   ],
   "tip": "The screen's track column names the active track."
  },
  {
   "title": "Trigs and patterns",
   "text": [
    "A trig is a step that plays its track's sound. The 16 tracks with their trigs and sounds make a pattern; a project has 128 of them, A01 to H16.",
    "The trig keys show the steps of the active track when GRID RECORDING is on."
   ],
   "steps": [
    "Press REC [F1]: GRID RECORDING is on.",
    "Press TRK [Shift] + trig key 1 [1]: the KICK's trigs light red.",
    "Press REC [F1] again to leave GRID RECORDING."
   ]
  },
  {
   "title": "Pages and knobs",
   "text": [
    "The page keys choose what the eight knobs A to H change for the active track."
   ],
   "keys": [
    "TRIG [F5]",
    "SRC [F6]",
    "FLTR [F7]",
    "AMP [F8]",
    "FX [F9]",
    "MOD [F10]"
   ],
   "steps": [
    "Press FLTR [F7]: the screen shows the filter's values.",
    "Turn knob A with the mouse, or with its keys A and S.",
    "Press a page key again to see its next sub-page."
   ]
  },
  {
   "title": "Songs",
   "text": [
    "A song plays patterns one after the other, each a number of times. In tutorial 8 you will make one from the patterns of this series."
   ]
  },
  {
   "title": "Next: your first beat",
   "text": [
    "In tutorial 2 you clear the demo's beat and make your own."
   ],
   "tip": "The help page explains every key; open it with Help in the toolbar."
  }
 ]
});
