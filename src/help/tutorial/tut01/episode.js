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
   "picture": "panel.webp",
   "alt": "The Quillbeat window: the toolbar at the top, below it the panel with the screen, the knobs and the keys",
   "tip": "Every panel key has a PC key. The tutorials name it in brackets: PLAY [Space]."
  },
  {
   "title": "Load the demo project",
   "steps": [
    "In the toolbar, click Load example….",
    "Choose Tutorials 1 and 2 · Your first beat and confirm.",
    "The demo project opens: 16 sounds of the demo kit and a simple beat."
   ],
   "picture": "load-example.webp",
   "alt": "The Load example… list open under the toolbar, with one entry for tutorials 1 and 2 and one for each later tutorial"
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
    "Hold TRK [Shift]: the trig keys show the tracks, the active one brightest. Press trig key 2 [2]: SNARE is selected."
   ],
   "picture": "tracks.webp",
   "alt": "TRK held: the trig keys light as tracks, trig key 2 brightest; the screen's left box shows SMP 2",
   "tip": "The box at the left of the screen shows the active track's number under SMP (a sample track)."
  },
  {
   "title": "Trigs and patterns",
   "text": [
    "A trig is a step that plays its track's sound. The 16 tracks with their trigs and sounds make a pattern; a project has 128 of them, A01 to H16.",
    "The trig keys show the trigs of the active track: dimly while you play, brightly in GRID RECORDING, where the trig keys place and remove trigs."
   ],
   "steps": [
    "Press REC [F1]: GRID RECORDING is on.",
    "Press TRK [Shift] + trig key 1 [1]: the KICK's trigs light red.",
    "Press REC [F1] again to leave GRID RECORDING."
   ],
   "picture": "grid.webp",
   "alt": "GRID RECORDING on: REC lit and the KICK's trigs on trig keys 1, 5, 9 and 13 lit red"
  },
  {
   "title": "Pages and knobs",
   "text": [
    "The page keys choose what the eight knobs A to H change for the active track. The screen shows the eight values in the same places as the knobs: A to D on top, E to H below."
   ],
   "steps": [
    "Press FLTR [F7]: the screen shows the filter's values.",
    "Turn knob A with the mouse, or with its keys A and S.",
    "Press a page key again to see its next sub-page.",
    "Hold the page key of the page on the screen to read its values as numbers."
   ],
   "keys": [
    "TRIG [F5]",
    "SRC [F6]",
    "FLTR [F7]",
    "AMP [F8]",
    "FX [F9]",
    "MOD [F10]"
   ],
   "picture": "filter-page.webp",
   "alt": "The FLTR page: the screen shows ATK, DEC, SUS, REL, FREQ, RESO, TYPE and ENV, and the FLTR key is lit"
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
