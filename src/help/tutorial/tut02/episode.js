// The slides of tutorial 2.
Deck.episode({
 "number": 2,
 "title": "Your first beat",
 "slides": [
  {
   "title": "Your first beat",
   "text": [
    "You start from the demo project and make a four-on-the-floor beat with KICK, SNARE and HAT 1."
   ]
  },
  {
   "title": "Clear the demo's beat",
   "steps": [
    "Hold FUNC [Tab] and press PLAY [Space]: every trig of the pattern is cleared, and the status bar says PATTERN CLEARED.",
    "The sounds stay: only the trigs are gone."
   ],
   "picture": "clear.webp",
   "alt": "No trig key lit and the status bar showing PATTERN CLEARED (repeat to undo)",
   "tip": "Pressing the same combination again at once undoes the clear."
  },
  {
   "title": "The kick",
   "steps": [
    "Press REC [F1] for GRID RECORDING.",
    "Select KICK: TRK [Shift] + trig key 1 [1].",
    "Press trig keys 1 [1], 5 [5], 9 [Q] and 13 [T].",
    "Press PLAY [Space] to hear it."
   ],
   "picture": "kick.webp",
   "alt": "GRID RECORDING with KICK selected: trig keys 1, 5, 9 and 13 lit red"
  },
  {
   "title": "The snare",
   "steps": [
    "Select SNARE: TRK [Shift] + trig key 2 [2].",
    "Press trig keys 5 [5] and 13 [T]."
   ]
  },
  {
   "title": "The hats",
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6].",
    "Press trig keys 3 [3], 7 [7], 11 [E] and 15 [U]."
   ],
   "picture": "beat.webp",
   "alt": "HAT 1 selected (SMP 6 on the screen): trig keys 3, 7, 11 and 15 lit red",
   "tip": "A trig placed by mistake goes away with a short press of its key."
  },
  {
   "title": "Done",
   "text": [
    "KICK plays on 1 5 9 13, SNARE on 5 and 13, HAT 1 on the off-beats 3 7 11 15. Press STOP [Escape] and REC [F1] to leave GRID RECORDING."
   ]
  }
 ]
});
