// The slides of tutorial 5.
Deck.episode({
 "number": 5,
 "title": "Make it move",
 "slides": [
  {
   "title": "Make it move",
   "text": [
    "A beat of one bar gets old fast. In this tutorial the pattern grows to two bars of 16 steps, and the end of bar 2 changes: a hat moves, the bass walks down, and one hat plays only now and then.",
    "You start from the beat of tutorial 4: KICK, SNARE and HAT 1 with a bass line and two chords."
   ],
   "picture": "t5-01-start.webp",
   "alt": "The panel with the beat of tutorial 4: KICK's trigs light trig keys 1, 5, 9 and 13; one page light glows above PAGE"
  },
  {
   "title": "Go on, or load the example",
   "text": [
    "Go on with your project of tutorial 4. To start fresh instead, load the project as it stands at the end of tutorial 4:"
   ],
   "steps": [
    "In the toolbar, click Load example….",
    "Choose Tutorial 5 · Make it move."
   ],
   "picture": "t5-02-load-example.webp",
   "alt": "The Load example… list open under the toolbar, with Tutorial 5 · Make it move among the entries"
  },
  {
   "title": "Confirm",
   "steps": [
    "The question asks before the open project is replaced. Click Load (or press Enter).",
    "The beat of tutorial 4 is back, on the main screen."
   ],
   "picture": "t5-03-confirm.webp",
   "alt": "The question Are you sure? This loads the example project of Tutorial 5, with the buttons Load and Cancel",
   "tip": "Save your own project first if you want to keep it: Save as… in the toolbar."
  },
  {
   "title": "Listen first",
   "steps": [
    "Press PLAY [Space]: the beat plays, the same 16 steps again and again.",
    "Press STOP [Escape]."
   ],
   "keys": [
    "PLAY [Space]",
    "STOP [Escape]"
   ]
  },
  {
   "title": "Check PAGE AUTOCOPY",
   "text": [
    "A longer pattern can start as a copy of the steps you have. The setting PAGE AUTOCOPY does that; it is on unless someone switched it off."
   ],
   "steps": [
    "Press SETTINGS [F4]: the SETTINGS menu.",
    "Press DOWN [Down] six times to PERSONALIZE and press YES [Enter].",
    "Press DOWN [Down] four times to PAGE AUTOCOPY: its box should be ticked. If it is empty, press RIGHT [Right] to tick it."
   ],
   "picture": "t5-04-autocopy.webp",
   "alt": "The PERSONAL. page of SETTINGS with the cursor on PAGE AUTOCOPY, its box ticked"
  },
  {
   "title": "Open PAGE SETUP",
   "steps": [
    "Press SETTINGS [F4] again: the menu closes.",
    "Hold FUNC [Tab] and press PAGE [P], then let go of both.",
    "The screen shows PAGE SETUP: LEN 16 steps, SPEED 1X, 1 page."
   ],
   "picture": "t5-05-page-setup.webp",
   "alt": "The PAGE SETUP screen: LEN 16, SPEED 1X, PAGES 1, and PER PATTERN"
  },
  {
   "title": "Two bars",
   "steps": [
    "Press PAGE [P] once: LEN 32, PAGES 2. The status bar says LENGTH 32 (2 pages).",
    "Above PAGE, a second page light comes on: one light for each page of 16 steps."
   ],
   "picture": "t5-06-length-32.webp",
   "alt": "PAGE SETUP with LEN 32 and PAGES 2; two page lights lit above PAGE; the status bar says LENGTH 32 (2 pages)",
   "tip": "Each press of PAGE adds 16 steps, up to 128, and then starts again at 16. Knob A [A/S] sets any length from 1 to 128."
  },
  {
   "title": "Back to the pattern",
   "steps": [
    "Press NO [Backspace]: the main screen.",
    "If REC is dark, press REC [F1]: it lights red, GRID RECORDING is on.",
    "Select KICK: hold TRK [Shift] and press trig key 1 [1]."
   ],
   "picture": "t5-07-kick.webp",
   "alt": "GRID RECORDING on, REC lit: KICK (SMP 1) with its trigs on trig keys 1, 5, 9 and 13 lit red"
  },
  {
   "title": "See page 2",
   "steps": [
    "Press PAGE [P] and let it go: the status bar says PAGE 2/2.",
    "The trig keys now show steps 17 to 32, and the second page light glows.",
    "KICK's four trigs are there too: PAGE AUTOCOPY copied page 1 to page 2."
   ],
   "picture": "t5-08-page-two.webp",
   "alt": "KICK on page 2: trig keys 1, 5, 9 and 13 lit, the second page light glowing; the status bar says PAGE 2/2",
   "tip": "PAGE [P] turns the page on the trig keys; from page 2 it goes back to page 1."
  },
  {
   "title": "SNARE on page 2",
   "steps": [
    "Select SNARE: TRK [Shift] + trig key 2 [2].",
    "The trig keys stay on page 2: SNARE's trigs on keys 5 and 13, steps 21 and 29."
   ],
   "picture": "t5-09-snare.webp",
   "alt": "SNARE (SMP 2) on page 2: trig keys 5 and 13 lit"
  },
  {
   "title": "HAT 1 on page 2",
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6].",
    "Its trigs on keys 3, 7, 11 and 15."
   ],
   "picture": "t5-10-hat.webp",
   "alt": "HAT 1 (SMP 6) on page 2: trig keys 3, 7, 11 and 15 lit"
  },
  {
   "title": "BASS on page 2",
   "steps": [
    "Select BASS: TRK [Shift] + trig key 9 [Q].",
    "The bass line of tutorial 4 again: keys 1, 4, 7 and 11."
   ],
   "picture": "t5-11-bass.webp",
   "alt": "BASS (SMP 9) on page 2: trig keys 1, 4, 7 and 11 lit"
  },
  {
   "title": "The locks came along",
   "steps": [
    "Press trig key 7 [7] and keep it held: while you hold a trig key, the screen shows that trig's values.",
    "NOTE shows D#5 (63): step 23 plays the note you locked on step 7 in tutorial 4.",
    "Let go after a second."
   ],
   "picture": "t5-12-bass-lock.webp",
   "alt": "BASS on page 2 with trig key 7 held: the screen shows NOTE D#5 (63), highlighted",
   "tip": "A short tap on a lit trig key removes its trig. To look at a trig, hold its key for a moment: a hold of more than a third of a second keeps the trig."
  },
  {
   "title": "CHORD on page 2",
   "steps": [
    "Select CHORD: TRK [Shift] + trig key 11 [E].",
    "Its two trigs on keys 1 and 7. Every track of bar 1 now plays again in bar 2."
   ],
   "picture": "t5-13-chord.webp",
   "alt": "CHORD (SMP 11) on page 2: trig keys 1 and 7 lit"
  },
  {
   "title": "Good to know: copy a page by hand",
   "text": [
    "With PAGE AUTOCOPY off, a new page starts empty. You can copy a page of a track yourself; try it on CHORD, it changes nothing here."
   ],
   "steps": [
    "Hold PAGE [P]: the trig keys show the pages. Press trig key 1 [1] for page 1 and let go of PAGE.",
    "Hold PAGE [P] and press REC [F1]: the status bar says TRACK PAGE COPIED."
   ],
   "picture": "t5-14-page-copied.webp",
   "alt": "CHORD on page 1, the first page light glowing; the status bar says TRACK PAGE COPIED"
  },
  {
   "title": "Paste the page",
   "steps": [
    "Hold PAGE [P], press trig key 2 [2] for page 2, and keep PAGE held.",
    "Press STOP [Escape]: TRACK PAGE PASTED. Let go of PAGE.",
    "The same again right away would undo the paste (repeat to undo)."
   ],
   "picture": "t5-15-page-pasted.webp",
   "alt": "CHORD on page 2 with trig keys 1 and 7 lit; the status bar says TRACK PAGE PASTED (repeat to undo)"
  },
  {
   "title": "Bar 2: move a hat",
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6]. Page 2 is still on the trig keys.",
    "Tap trig key 15 [U]: its light goes out, the trig on step 31 is gone."
   ],
   "picture": "t5-16-hat-off.webp",
   "alt": "HAT 1 on page 2: trig keys 3, 7 and 11 lit, trig key 15 dark"
  },
  {
   "title": "HAT 2 takes step 31",
   "steps": [
    "Select HAT 2: TRK [Shift] + trig key 7 [7]. Its page 2 is empty.",
    "Tap trig key 15 [U]: a trig on step 31. HAT 2 answers where HAT 1 is silent."
   ],
   "picture": "t5-17-hat-two.webp",
   "alt": "HAT 2 (SMP 7) on page 2 with one trig, on trig key 15"
  },
  {
   "title": "A new bass note",
   "steps": [
    "Select BASS: TRK [Shift] + trig key 9 [Q].",
    "Press trig key 15 [U] and keep holding it: a trig is placed on step 31, and the screen shows its values. NOTE is C5 (60), the track's note."
   ],
   "picture": "t5-18-bass-hold.webp",
   "alt": "BASS on page 2 with trig key 15 held: the screen shows NOTE C5 (60)"
  },
  {
   "title": "Lock it lower",
   "steps": [
    "Keep holding trig key 15 and turn knob A [A/S] down: press A five times.",
    "NOTE shows G4 (55). Only this trig gets the note: it is a parameter lock."
   ],
   "picture": "t5-19-bass-g4.webp",
   "alt": "BASS with trig key 15 held: NOTE G4 (55) on the screen"
  },
  {
   "title": "Let go",
   "steps": [
    "Let go of trig key 15. The trig stays: a trig whose knob you turned is never removed by the release.",
    "BASS plays 1, 4, 7 and 11 on page 2, and now 15 as well, with its lower note."
   ],
   "picture": "t5-20-bass-done.webp",
   "alt": "BASS on page 2: trig keys 1, 4, 7, 11 and 15 lit"
  },
  {
   "title": "A hat that may play",
   "steps": [
    "Select HAT 1: TRK [Shift] + trig key 6 [6].",
    "Press trig key 16 [I] and keep holding it: a trig on step 32, the last step of bar 2. PROB shows 100%."
   ],
   "picture": "t5-21-hat-hold.webp",
   "alt": "HAT 1 on page 2 with trig key 16 held: PROB 100% on the screen"
  },
  {
   "title": "Half of the time",
   "steps": [
    "Keep holding trig key 16 and turn knob D [J/K] down to 50%, 50 steps: hold FUNC [Tab] as well and press J six times (8 steps a press), let go of FUNC and press J twice. Holding J, or turning the knob with the mouse, works too.",
    "PROB is the chance that the trig plays: at 50% it plays about every other time."
   ],
   "picture": "t5-22-prob-50.webp",
   "alt": "HAT 1 with trig key 16 held: PROB 50% on the screen",
   "tip": "Went past 50%? Press K to turn the knob back up, one step a press."
  },
  {
   "title": "Let go again",
   "steps": [
    "Let go of trig key 16: HAT 1 has trigs on 3, 7, 11 and 16 of page 2."
   ],
   "picture": "t5-23-hat-done.webp",
   "alt": "HAT 1 on page 2: trig keys 3, 7, 11 and 16 lit"
  },
  {
   "title": "Listen",
   "steps": [
    "Press PLAY [Space]. Bar 1 is the old beat; bar 2 ends with HAT 2, the low bass note and a hat that sometimes plays.",
    "Press STOP [Escape]."
   ],
   "keys": [
    "PLAY [Space]",
    "STOP [Escape]"
   ]
  },
  {
   "title": "Leave GRID RECORDING",
   "steps": [
    "Press REC [F1]: REC goes dark and the status bar says GRID RECORDING off. The trig keys show the trigs dimly again."
   ],
   "picture": "t5-24-grid-off.webp",
   "alt": "GRID RECORDING off: REC dark, HAT 1's trigs shown dimly; the status bar says GRID RECORDING off"
  },
  {
   "title": "Done",
   "text": [
    "Your pattern has two bars, and bar 2 is never quite the same: that is all of tutorial 5.",
    "In tutorial 6 you give the beat room with reverb, delay, panning and a little swing."
   ]
  }
 ]
});
