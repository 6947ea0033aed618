// The slides of tutorial 1.
Deck.episode({
 "number": 1,
 "title": "Intro to Concepts",
 "slides": [
  {
   "title": "Welcome to Quillbeat",
   "text": [
    "Quillbeat is a sampler, synthesiser and step sequencer with the panel of a hardware box. In eight short tutorials you build one song, step by step.",
    "This first tutorial shows the panel and the ideas the others use: tracks, trigs, pages, knobs, patterns and songs. It changes nothing in the project.",
    "At the top of the window is the toolbar: projects, help, the tutorial examples and samples. Below it is the panel of the instrument. The line at the very bottom is the status bar: it says what the last key did."
   ],
   "picture": "panel.webp",
   "alt": "The Quillbeat window: the toolbar at the top, below it the panel with the screen, the knobs and the keys",
   "tip": "Every panel key has a PC key. The tutorials name it in brackets: PLAY [Space]. The mouse works too: click a key, drag a knob up or down or turn it with the mouse wheel."
  },
  {
   "title": "Load the demo project",
   "steps": [
    "In the toolbar, click Load example….",
    "The list offers one entry for each tutorial. Click Tutorials 1 and 2 · Your first beat."
   ],
   "picture": "load-example.webp",
   "alt": "The Load example… list open under the toolbar: Tutorials 1 and 2 · Your first beat at the top, then one entry for each of tutorials 3 to 8"
  },
  {
   "title": "Confirm",
   "steps": [
    "The program asks before it replaces the open project. Click Load, or press Enter.",
    "The demo project opens: the 16 sounds of the demo kit and a simple beat in pattern A01."
   ],
   "picture": "load-confirm.webp",
   "alt": "The question Are you sure? This loads the example project of Tutorials 1 and 2, with the buttons Load and Cancel",
   "tip": "Loading an example replaces the open project. Keep your own work first with Save or Save as… in the toolbar."
  },
  {
   "title": "Play and stop",
   "text": [
    "Three keys below the screen run the sequencer: REC shows a circle, PLAY a triangle and STOP a square."
   ],
   "steps": [
    "Press PLAY [Space]: the beat plays, and a frame on the trig keys follows the step that plays.",
    "Press PLAY [Space] again: it pauses; once more and it goes on.",
    "Press STOP [Escape] to stop."
   ],
   "keys": [
    "PLAY [Space]",
    "STOP [Escape]"
   ],
   "tip": "No sound? When the program finds no audio output, the toolbar says so. Everything else on the panel works all the same."
  },
  {
   "title": "The screen",
   "text": [
    "The top line of the screen shows the pattern (A01), the project's name (QUILL.BT) and the tempo (120.0).",
    "The box at the left shows the active track: SMP for a track that plays a sample, and its number. LEV below it is the track's level.",
    "The rest of the screen shows eight values, in the same places as the knobs A to H at the right: A to D on the top row, E to H below."
   ],
   "steps": [
    "Press trig key 9 [Q]: the BASS plays and becomes the active track. The box shows 9.",
    "The trig keys 1, 4, 7, 11, 12 and 15 light: the steps where the BASS plays."
   ],
   "picture": "screen.webp",
   "alt": "The BASS active: the screen shows SMP 9 in its box and the TRIG page; trig keys 1, 4, 7, 11, 12 and 15 lit dimly",
   "tip": "The orange words under the keys are their second functions: hold FUNC [Tab] and press the key."
  },
  {
   "title": "Tracks",
   "text": [
    "A project plays 16 tracks at once, each with its own sound. The demo kit has KICK on track 1, SNARE on 2, TOM on 3, PERC on 5, HAT 1 and HAT 2 on 6 and 7, BASS on 9, LEAD on 10, CHORD on 11 and GHOST on 12."
   ],
   "steps": [
    "Press trig key 1 [1]: the KICK plays. Press trig key 9 [Q]: the BASS plays again.",
    "Hold TRK [Shift]: the trig keys show the 16 tracks, the active one, 9, brightest.",
    "While TRK [Shift] is held, a trig key selects its track without playing it. Release TRK [Shift]."
   ],
   "picture": "tracks.webp",
   "alt": "TRK held: all trig keys lit dimly red as tracks, trig key 9 brightest; the screen shows SMP 9",
   "tip": "The tutorials select tracks with TRK [Shift] + trig key: in GRID RECORDING a trig key alone places a trig instead."
  },
  {
   "title": "FUNC and muting",
   "steps": [
    "Hold FUNC [Tab]: the trig keys light green, one for each track that plays.",
    "A trig key pressed while FUNC [Tab] is held mutes its track, and a second press brings it back. Release FUNC [Tab] for now."
   ],
   "picture": "func.webp",
   "alt": "FUNC held: all 16 trig keys lit green"
  },
  {
   "title": "Trigs",
   "text": [
    "A trig is a step where a track plays its sound. A pattern has 16 steps here, one for each trig key."
   ],
   "steps": [
    "Press REC [F1]: GRID RECORDING is on and the REC key lights. The status bar says GRID RECORDING: trig keys add/remove trigs.",
    "The trig keys now show the BASS's trigs in bright red. In GRID RECORDING a trig key adds or removes a trig; tutorial 2 does that.",
    "Press REC [F1] again to leave GRID RECORDING."
   ],
   "picture": "grid.webp",
   "alt": "GRID RECORDING on: REC lit, the BASS's trigs on trig keys 1, 4, 7, 11, 12 and 15 lit red, and the status message",
   "tip": "Each of these BASS trigs plays its own note: a value that only one trig plays is a parameter lock. Tutorial 4 makes one."
  },
  {
   "title": "Pages and knobs",
   "text": [
    "The six page keys TRIG, SRC, FLTR, AMP, FX and MOD choose what the eight knobs change for the active track: what a trig plays, the sound source, the filter, the volume envelope, the effects and the LFOs."
   ],
   "steps": [
    "Press FLTR [F7]: the screen shows the filter page of the BASS: ATK, DEC, SUS and REL of the filter envelope on knobs A to D, FREQ, RESO, TYPE and ENV on knobs E to H.",
    "Each knob has two PC keys: knob A turns with A and S, knob E [Z/X] with Z and X. Leave the values as they are for now: tutorial 3 shapes the BASS."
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
   "alt": "The FLTR page: the screen shows ATK, DEC, SUS, REL, FREQ, RESO, TYPE and ENV as little knobs, and the FLTR key is lit"
  },
  {
   "title": "Read the values as numbers",
   "text": [
    "A page can have more values than eight: pressed again, a page key shows the next part of its page. FLTR has two parts."
   ],
   "steps": [
    "Press TRIG [F5]: the TRIG page shows.",
    "Now hold FLTR [F7]: while you hold it, the FLTR page shows its values as numbers: FREQ 127, RESO 0.",
    "Release FLTR [F7]: the little knobs come back."
   ],
   "picture": "numbers.webp",
   "alt": "FLTR held: the screen shows the filter values as numbers, FREQ 127 and RESO 0",
   "tip": "Holding the key of the page that already shows would first turn that page to its other part: go to another page first, as here."
  },
  {
   "title": "Patterns",
   "text": [
    "The 16 tracks with their trigs and sounds make a pattern. A project has 128 of them, A01 to H16, in 8 banks of 16."
   ],
   "steps": [
    "Press PTN [O]: the trig keys show the patterns of bank A. A01, the pattern you hear, lights red.",
    "Press PTN [O] again to leave without choosing."
   ],
   "picture": "patterns.webp",
   "alt": "PATTERN select: trig key 1 lit red for A01; the status bar says PATTERN: press a trig key (1-16)"
  },
  {
   "title": "Songs",
   "text": [
    "A song plays patterns one after the other, each as many times as its row says. SONG [F11] chooses a song. In tutorial 8 you make one from the patterns of this series."
   ]
  },
  {
   "title": "Next: your first beat",
   "text": [
    "Press TRIG [F5] to show the TRIG page again. In tutorial 2 you clear the demo's beat and make your own."
   ],
   "tip": "The help page explains every key; open it with Help in the toolbar."
  }
 ]
});
