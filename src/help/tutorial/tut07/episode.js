// The slides of tutorial 7.
Deck.episode({
 "number": 7,
 "title": "More patterns",
 "slides": [
  {
   "title": "More patterns",
   "text": [
    "A song needs more than one pattern. The pattern you have built is A01, the first of 128 (banks A to H, 16 each). In this tutorial you copy it to A02, A03 and A04 and change each copy: a chorus in two variations, and a sparse intro that also ends the song. A01 gets a snare fill.",
    "You start from the pattern of tutorial 6."
   ],
   "picture": "t7-01-start.webp",
   "alt": "The panel with the pattern of tutorial 6; the screen's top left corner shows A01, the pattern being edited"
  },
  {
   "title": "Go on, or load the example",
   "steps": [
    "Go on with your project of tutorial 6, or load it fresh: in the toolbar click Load example…, choose Tutorial 7 · More patterns and click Load.",
    "Switch GRID RECORDING off if REC is lit: press REC [F1]."
   ],
   "picture": "t7-02-confirm.webp",
   "alt": "The question Are you sure? This loads the example project of Tutorial 7, with the buttons Load and Cancel"
  },
  {
   "title": "Pattern mode",
   "steps": [
    "Press PTN [O]: PTN lights and the trig keys stand for the patterns A01 to A16. The status bar says PATTERN: press a trig key (1-16).",
    "Trig key 1 is red: A01 is the pattern you edit. The other keys are dark: those patterns are still empty."
   ],
   "picture": "t7-03-ptn.webp",
   "alt": "Pattern mode: PTN lit, trig key 1 red, the other trig keys dark; the status bar names the PATTERN mode"
  },
  {
   "title": "Copy A01",
   "steps": [
    "Hold trig key 1 [1] and press REC [F1]: the status bar says PATTERN A01 COPIED.",
    "Let go of trig key 1. Pattern mode stays on."
   ],
   "picture": "t7-04-copy.webp",
   "alt": "Pattern mode with trig key 1 held; the status bar says PATTERN A01 COPIED",
   "tip": "In pattern mode REC copies, STOP pastes and PLAY clears the pattern under the held trig key. The same combination again right away undoes a paste or a clear."
  },
  {
   "title": "Paste it to A02",
   "steps": [
    "Hold trig key 2 [2] and press STOP [Escape]: PATTERN A02 PASTED (repeat to undo).",
    "Let go of trig key 2: it lights white, A02 holds trigs now."
   ],
   "picture": "t7-05-paste-a02.webp",
   "alt": "Pattern mode with trig key 2 held; the status bar says PATTERN A02 PASTED (repeat to undo)"
  },
  {
   "title": "And to A04",
   "steps": [
    "Hold trig key 4 [4] and press STOP [Escape]: PATTERN A04 PASTED. Let go.",
    "A01 red, A02 and A04 white: three copies of your beat."
   ],
   "picture": "t7-06-paste-a04.webp",
   "alt": "Pattern mode: trig key 1 red, trig keys 2 and 4 white"
  },
  {
   "title": "Open A02",
   "steps": [
    "Press trig key 2 [2]: the status bar says PATTERN A02 and the screen's corner shows A02. Pattern mode ends by itself.",
    "Changes now go to A02. A01 keeps what it had."
   ],
   "picture": "t7-07-open-a02.webp",
   "alt": "The main screen with A02 in the corner; the status bar says PATTERN A02",
   "tip": "When PTN is not lit, press PTN [O] first: the trig keys choose patterns only in pattern mode."
  },
  {
   "title": "A02: the chorus goes up",
   "text": [
    "In the chorus the bass, the chords and GHOST, a soft ghost snare, move up five semitones: the TUNE of the SRC page."
   ],
   "steps": [
    "Select BASS: TRK [Shift] + trig key 9 [Q].",
    "Press SRC [F6]: the source page. TUNE is knob A, at +0."
   ],
   "picture": "t7-08-bass-src.webp",
   "alt": "The SRC page of BASS (SMP 9): TUNE +0 on knob A"
  },
  {
   "title": "BASS up five",
   "steps": [
    "Turn knob A [A/S] up five steps: TUNE +5."
   ],
   "picture": "t7-09-bass-tune.webp",
   "alt": "The SRC page of BASS with TUNE +5"
  },
  {
   "title": "CHORD up five",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E].",
    "Turn knob A [A/S] up to TUNE +5."
   ],
   "picture": "t7-10-chord-tune.webp",
   "alt": "The SRC page of CHORD (SMP 11) with TUNE +5"
  },
  {
   "title": "GHOST up five",
   "steps": [
    "Select GHOST: TRK [Shift] + trig key 12 [R]. It has no trigs yet.",
    "Turn knob A [A/S] up to TUNE +5."
   ],
   "picture": "t7-11-ghost-tune.webp",
   "alt": "The SRC page of GHOST (SMP 12) with TUNE +5"
  },
  {
   "title": "A long GHOST note",
   "steps": [
    "Press TRIG [F5]: the TRIG page of GHOST.",
    "Turn knob C [G/H] up to LEN 32ST: its notes last 32 steps, the whole pattern."
   ],
   "picture": "t7-12-ghost-len.webp",
   "alt": "The TRIG page of GHOST with LEN 32ST"
  },
  {
   "title": "Place the GHOST trig",
   "steps": [
    "Press REC [F1]: GRID RECORDING.",
    "Tap trig key 1 [1]: GHOST plays on step 1, at the start of the chorus."
   ],
   "picture": "t7-13-ghost-trig.webp",
   "alt": "GRID RECORDING with GHOST selected: trig key 1 lit red"
  },
  {
   "title": "An extra hat",
   "steps": [
    "Select HAT 2, the open hat: TRK [Shift] + trig key 7 [7].",
    "Tap trig key 15 [U]: a trig on step 15, in bar 1 this time."
   ],
   "picture": "t7-14-hat2.webp",
   "alt": "GRID RECORDING with HAT 2 (SMP 7): trig key 15 lit red"
  },
  {
   "title": "Copy A02 to A03",
   "text": [
    "The second chorus starts as a copy of the first."
   ],
   "steps": [
    "Press PTN [O] for pattern mode.",
    "Hold trig key 2 [2] and press REC [F1]: PATTERN A02 COPIED. Let go."
   ],
   "picture": "t7-15-copy-a02.webp",
   "alt": "Pattern mode with trig key 2 held, red: A02 is open; the status bar says PATTERN A02 COPIED"
  },
  {
   "title": "Paste to A03",
   "steps": [
    "Hold trig key 3 [3] and press STOP [Escape]: PATTERN A03 PASTED. Let go.",
    "Trig keys 1, 3 and 4 are white, 2 is red."
   ],
   "picture": "t7-16-paste-a03.webp",
   "alt": "Pattern mode: trig key 2 red, trig keys 1, 3 and 4 white"
  },
  {
   "title": "Open A03",
   "steps": [
    "Press trig key 3 [3]: PATTERN A03. The corner of the screen shows A03."
   ],
   "picture": "t7-17-open-a03.webp",
   "alt": "The TRIG page of HAT 2 in A03; the status bar says PATTERN A03"
  },
  {
   "title": "A03: other notes",
   "text": [
    "In A03 the bass moves down instead, and the chords and GHOST go up seven: the same beat with another colour."
   ],
   "steps": [
    "Press SRC [F6].",
    "Select BASS: TRK [Shift] + trig key 9 [Q]. Turn knob A [A/S] down from +5 to TUNE -5."
   ],
   "picture": "t7-18-a03-bass.webp",
   "alt": "The SRC page of BASS in A03 with TUNE -5"
  },
  {
   "title": "CHORD up seven",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E]. Turn knob A [A/S] up from +5 to TUNE +7."
   ],
   "picture": "t7-19-a03-chord.webp",
   "alt": "The SRC page of CHORD in A03 with TUNE +7"
  },
  {
   "title": "GHOST up seven",
   "steps": [
    "Select GHOST: TRK [Shift] + trig key 12 [R]. Turn knob A [A/S] up to TUNE +7."
   ],
   "picture": "t7-20-a03-ghost.webp",
   "alt": "The SRC page of GHOST in A03 with TUNE +7"
  },
  {
   "title": "A04: the intro",
   "text": [
    "A04 opens and closes the song: the beat without snare and bass."
   ],
   "steps": [
    "Press PTN [O], then trig key 4 [4]: PATTERN A04.",
    "Select SNARE: TRK [Shift] + trig key 2 [2]. Its trigs light on 5 and 13."
   ],
   "picture": "t7-21-a04-snare.webp",
   "alt": "A04 in GRID RECORDING with SNARE (SMP 2) selected: trig keys 5 and 13 lit"
  },
  {
   "title": "Clear the snare",
   "steps": [
    "Hold FUNC [Tab] and press PLAY [Space]: TRACK CLEARED (repeat to undo). SNARE has no trigs in A04 now."
   ],
   "picture": "t7-22-a04-snare-clear.webp",
   "alt": "SNARE in A04 without trigs; the status bar says TRACK CLEARED (repeat to undo)",
   "tip": "In GRID RECORDING, FUNC + PLAY clears the trigs of the selected track only; outside it, the trigs of the whole pattern."
  },
  {
   "title": "Clear the bass",
   "steps": [
    "Select BASS: TRK [Shift] + trig key 9 [Q].",
    "FUNC [Tab] + PLAY [Space]: BASS is empty in A04 too."
   ],
   "picture": "t7-23-a04-bass-clear.webp",
   "alt": "BASS in A04 without trigs; the status bar says TRACK CLEARED (repeat to undo)"
  },
  {
   "title": "A fill for A03",
   "text": [
    "The last three steps of the snare become a fill that plays only at the end of a song part."
   ],
   "steps": [
    "Press PTN [O], then trig key 3 [3]: A03 opens.",
    "Select SNARE: TRK [Shift] + trig key 2 [2].",
    "Press PAGE [P]: page 2, steps 17 to 32."
   ],
   "picture": "t7-24-a03-snare.webp",
   "alt": "SNARE in A03 on page 2: trig keys 5 and 13 lit, the second page light glowing"
  },
  {
   "title": "Three more snares",
   "steps": [
    "Tap trig keys 14 [Y], 15 [U] and 16 [I]: trigs on steps 30, 31 and 32."
   ],
   "picture": "t7-25-a03-fill-trigs.webp",
   "alt": "SNARE in A03 on page 2: trig keys 5, 13, 14, 15 and 16 lit"
  },
  {
   "title": "Only at the end",
   "steps": [
    "Press TRIG [F5]: COND, the trig condition, is knob H.",
    "Hold trig keys 14 [Y], 15 [U] and 16 [I] together, and turn knob H [M/Comma] up seven steps (press Comma seven times): COND shows LST.",
    "Let go of the three keys."
   ],
   "picture": "t7-26-a03-fill-cond.webp",
   "alt": "SNARE in A03 with trig keys 14, 15 and 16 held: COND shows LST",
   "tip": "LST trigs play only in the last repeat before the pattern changes: in a song, at the end of a part. While one pattern loops alone you do not hear them."
  },
  {
   "title": "The same fill in A01",
   "steps": [
    "Press PTN [O], then trig key 1 [1]: A01 opens. SNARE stays selected.",
    "Press PAGE [P] for page 2, tap trig keys 14 [Y], 15 [U] and 16 [I], then hold the three and turn knob H [M/Comma] up to LST."
   ],
   "picture": "t7-27-a01-fill.webp",
   "alt": "SNARE in A01 on page 2 with trig keys 14, 15 and 16 held: COND LST"
  },
  {
   "title": "Done with the trigs",
   "steps": [
    "Let go of the trig keys.",
    "Press REC [F1]: GRID RECORDING off."
   ],
   "picture": "t7-28-a01-done.webp",
   "alt": "A01 with GRID RECORDING off; the status bar says GRID RECORDING off"
  },
  {
   "title": "Four patterns",
   "steps": [
    "Press PTN [O]: A01 red, A02, A03 and A04 white.",
    "Press PTN [O] again to leave pattern mode.",
    "Press PLAY [Space]. While A01 plays, press PTN [O] and trig key 2 [2]: A02 is cued and starts when A01 ends, and A01 plays its snare fill just before. Cue A03 and A04 the same way, then A01 again; when A01 plays, press STOP [Escape]. Leave A01 open: tutorial 8 starts from it."
   ],
   "picture": "t7-29-overview.webp",
   "alt": "Pattern mode: trig key 1 red, trig keys 2, 3 and 4 white"
  },
  {
   "title": "Done",
   "text": [
    "A01 is the verse with its fill, A02 and A03 the chorus in two colours, A04 the intro and the outro.",
    "In tutorial 8 you put them in order: a song."
   ]
  }
 ]
});
