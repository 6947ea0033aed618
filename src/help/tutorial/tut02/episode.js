// The slides of tutorial 2.
Deck.episode({
 "number": 2,
 "title": "Your first beat",
 "slides": [
  {
   "title": "Your first beat",
   "text": [
    "You start from the demo project, clear its beat and make your own with KICK, SNARE and HAT 1: the beat that the whole series builds on.",
    "Coming from tutorial 1, carry on. Otherwise choose Tutorials 1 and 2 · Your first beat in the toolbar's Load example… list."
   ]
  },
  {
   "title": "The demo's beat",
   "steps": [
    "Press trig key 1 [1]: the KICK plays and is the active track. Its trigs light on trig keys 1, 5, 9 and 13.",
    "Press PLAY [Space] to hear the demo's beat, and STOP [Escape] to stop it."
   ],
   "picture": "demo.webp",
   "alt": "The demo project with the KICK active: SMP 1 on the screen and trig keys 1, 5, 9 and 13 lit dimly"
  },
  {
   "title": "Clear the pattern",
   "steps": [
    "Hold FUNC [Tab] and press PLAY [Space]: every trig of the pattern is cleared. The status bar says PATTERN CLEARED (repeat to undo).",
    "The sounds stay: only the trigs are gone."
   ],
   "picture": "clear.webp",
   "alt": "No trig key lit and the status bar showing PATTERN CLEARED (repeat to undo)",
   "tip": "Pressing the same combination again at once undoes the clear."
  },
  {
   "title": "GRID RECORDING",
   "steps": [
    "Press REC [F1]: GRID RECORDING is on, and the REC key lights.",
    "Select the KICK: hold TRK [Shift], press trig key 1 [1], release TRK [Shift]."
   ],
   "picture": "grid-on.webp",
   "alt": "REC lit, no trig on the keys, SMP 1 on the screen and the status bar saying GRID RECORDING: trig keys add/remove trigs",
   "tip": "In GRID RECORDING each trig key is a step of the active track: 1 is the first sixteenth of the bar, 5 the second beat, 9 the third and 13 the fourth."
  },
  {
   "title": "The first trig",
   "steps": [
    "Press trig key 1 [1]: a trig on the first step. The key lights red."
   ],
   "picture": "kick-1.webp",
   "alt": "GRID RECORDING with the KICK: trig key 1 lit red"
  },
  {
   "title": "Four on the floor",
   "steps": [
    "Press trig keys 5 [5], 9 [Q] and 13 [T].",
    "Press PLAY [Space]: the kick plays on every beat. Leave it playing if you like: you can add trigs while it plays."
   ],
   "picture": "kick.webp",
   "alt": "GRID RECORDING with the KICK: trig keys 1, 5, 9 and 13 lit red"
  },
  {
   "title": "A trig by mistake",
   "steps": [
    "Press trig key 3 [3]: a trig on step 3 too. That one is not wanted."
   ],
   "picture": "mistake.webp",
   "alt": "GRID RECORDING with the KICK: trig keys 1, 3, 5, 9 and 13 lit red"
  },
  {
   "title": "Remove it, then choose the SNARE",
   "steps": [
    "Press trig key 3 [3] again and let go at once: the trig is removed.",
    "Hold TRK [Shift] and press trig key 2 [2]: the trig keys show the tracks, and SNARE, track 2, is now the active one."
   ],
   "picture": "snare-select.webp",
   "alt": "TRK held: the trig keys show the tracks, trig key 2 brightest; the screen shows SMP 2",
   "tip": "A trig key held longer, or held while a knob turns, keeps its trig: only a short press removes it."
  },
  {
   "title": "The SNARE's steps",
   "steps": [
    "Release TRK [Shift]. The trig keys show the steps of the SNARE: none yet. Each track keeps its own trigs."
   ],
   "picture": "snare-empty.webp",
   "alt": "GRID RECORDING with the SNARE: no trig key lit, SMP 2 on the screen"
  },
  {
   "title": "The snare",
   "steps": [
    "Press trig keys 5 [5] and 13 [T]: the snare on the second and the fourth beat."
   ],
   "picture": "snare.webp",
   "alt": "GRID RECORDING with the SNARE: trig keys 5 and 13 lit red"
  },
  {
   "title": "Choose HAT 1",
   "steps": [
    "Hold TRK [Shift] and press trig key 6 [6]: HAT 1 is the active track."
   ],
   "picture": "hat-select.webp",
   "alt": "TRK held: the trig keys show the tracks, trig key 6 brightest; the screen shows SMP 6"
  },
  {
   "title": "The hats",
   "steps": [
    "Release TRK [Shift].",
    "Press trig keys 3 [3], 7 [7], 11 [E] and 15 [U]: the hats play between the beats."
   ],
   "picture": "hats.webp",
   "alt": "GRID RECORDING with HAT 1: trig keys 3, 7, 11 and 15 lit red"
  },
  {
   "title": "Clear one track",
   "steps": [
    "In GRID RECORDING, FUNC [Tab] + PLAY [Space] clears only the active track. Try it: the hats are gone, and the status bar says TRACK CLEARED (repeat to undo)."
   ],
   "picture": "track-cleared.webp",
   "alt": "GRID RECORDING with HAT 1: no trig key lit; the status bar says TRACK CLEARED (repeat to undo)"
  },
  {
   "title": "Undo",
   "steps": [
    "Press FUNC [Tab] + PLAY [Space] again right away: the hats are back, and the status bar says UNDO: TRACK CLEARED."
   ],
   "picture": "undo.webp",
   "alt": "GRID RECORDING with HAT 1: trig keys 3, 7, 11 and 15 lit red again; the status bar says UNDO: TRACK CLEARED",
   "tip": "The undo works only as the very next press: anything else in between and the same keys clear again."
  },
  {
   "title": "Leave GRID RECORDING",
   "steps": [
    "Press REC [F1]: GRID RECORDING off. The trig keys still show the active track's trigs, dimly.",
    "Outside GRID RECORDING a trig key plays and selects its track, as in tutorial 1."
   ],
   "picture": "grid-off.webp",
   "alt": "REC dark, trig keys 3, 7, 11 and 15 lit dimly; the status bar says GRID RECORDING off"
  },
  {
   "title": "Listen without the kick",
   "steps": [
    "Hold FUNC [Tab] and press TRK [Shift]: MUTE mode is on. The trig keys light green for the tracks that play.",
    "Press PLAY [Space] if the beat is not playing."
   ],
   "picture": "mute-mode.webp",
   "alt": "MUTE mode: TRK lit green and all 16 trig keys lit green; the status bar says MUTE mode: trig keys mute tracks"
  },
  {
   "title": "Mute the KICK",
   "steps": [
    "Press trig key 1 [1]: the KICK is muted and its key goes dark. Listen to snare and hats alone."
   ],
   "picture": "muted.webp",
   "alt": "MUTE mode: trig key 1 dark, trig keys 2 to 16 green"
  },
  {
   "title": "Unmute and look at the tempo",
   "steps": [
    "Press trig key 1 [1] again: the KICK plays again.",
    "Hold FUNC [Tab] and press TRK [Shift]: MUTE mode off.",
    "Press TEMPO [F2]: the TEMPO screen shows the tempo, 120.0 BPM, and the swing, 50%. Knob A [A/S] would change the tempo; this series keeps 120."
   ],
   "picture": "tempo.webp",
   "alt": "The TEMPO screen: 120.0 BPM on the left, SWING 50% on the right, METRO OFF, 4/4, PREROLL OFF below"
  },
  {
   "title": "Your beat",
   "steps": [
    "Press TEMPO [F2] again: back to the main screen.",
    "Press STOP [Escape] to stop."
   ],
   "picture": "done.webp",
   "alt": "The main screen with HAT 1 active: trig keys 3, 7, 11 and 15 lit dimly",
   "tip": "The program keeps your session by itself. To keep this beat as a file, click Save as… in the toolbar."
  },
  {
   "title": "Done",
   "text": [
    "KICK plays on 1 5 9 13, SNARE on 5 and 13, HAT 1 between the beats on 3 7 11 15. In tutorial 3 you choose and shape the sounds."
   ]
  }
 ]
});
