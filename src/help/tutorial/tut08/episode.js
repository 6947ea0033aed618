// The slides of tutorial 8.
Deck.episode({
 "number": 8,
 "title": "Make the song",
 "slides": [
  {
   "title": "Make the song",
   "text": [
    "The last step: a song. A song is a list of rows; each row plays one pattern a number of times. Yours has nine rows: an intro, verses, choruses, a break and an outro, made from the four patterns of tutorial 7.",
    "You start from the patterns of tutorial 7, with A01 open."
   ],
   "picture": "t8-01-start.webp",
   "alt": "The panel with A01, the pattern of tutorial 7, on the main screen"
  },
  {
   "title": "Go on, or load the example",
   "steps": [
    "Go on with your project of tutorial 7, or load it fresh: in the toolbar click Load example…, choose Tutorial 8 · Make the song and click Load.",
    "Switch GRID RECORDING off if REC is lit: press REC [F1]."
   ],
   "picture": "t8-02-confirm.webp",
   "alt": "The question Are you sure? This loads the example project of Tutorial 8, with the buttons Load and Cancel"
  },
  {
   "title": "Choose a song",
   "steps": [
    "Press SONG [F11]: SONG lights, and the trig keys stand for the 16 songs of the project. The status bar says SONG: press a trig key (1-16) to select a song.",
    "All songs are empty, so no trig key lights."
   ],
   "picture": "t8-03-song-select.webp",
   "alt": "SONG lit, the trig keys dark; the status bar says SONG: press a trig key (1-16) to select a song"
  },
  {
   "title": "Song 1",
   "steps": [
    "Press trig key 1 [1]: song 1 is chosen and SONG mode is on. The status bar says SONG 1: empty. FUNC + SONG opens SONG EDIT."
   ],
   "picture": "t8-04-song-1.webp",
   "alt": "The main screen in SONG mode, its top line 1:EMPTY; the status bar says SONG 1: empty. FUNC + SONG opens SONG EDIT"
  },
  {
   "title": "SONG EDIT",
   "steps": [
    "Hold FUNC [Tab] and press SONG [F11]: SONG EDIT opens.",
    "An empty song offers two ways to begin: INSERT ROW (one row of the open pattern) and CREATE ROWS FROM CHAIN (a row for each pattern you type)."
   ],
   "picture": "t8-05-song-edit.webp",
   "alt": "SONG EDIT of the empty song 1: INSERT ROW highlighted, CREATE ROWS FROM CHAIN below it"
  },
  {
   "title": "Rows from a chain",
   "steps": [
    "Press DOWN [Down]: CREATE ROWS FROM CHAIN is highlighted."
   ],
   "picture": "t8-06-from-chain.webp",
   "alt": "SONG EDIT of the empty song 1 with CREATE ROWS FROM CHAIN highlighted"
  },
  {
   "title": "The chain screen",
   "steps": [
    "Press YES [Enter]: the screen CREATE ROWS FROM CHAIN. Trig keys 1 to 4 light white: the patterns A01 to A04 hold trigs.",
    "Each trig key you press now adds its pattern to the list: 0/64 patterns so far."
   ],
   "picture": "t8-07-chain.webp",
   "alt": "The CREATE ROWS FROM CHAIN screen: BANK A, 0/64, PRESS TRIG KEYS 1-16; trig keys 1 to 4 lit white"
  },
  {
   "title": "Type the song",
   "text": [
    "The song goes intro, verse, chorus, chorus, verse, break, chorus, chorus, outro. A04 is the intro and the outro, A01 the verse and the break, A02 and A03 the chorus."
   ],
   "steps": [
    "Press trig key 4 [4] for the intro, then trig key 1 [1] for the verse: the list reads A04 A01."
   ],
   "picture": "t8-08-chain-two.webp",
   "alt": "CREATE ROWS FROM CHAIN with 2/64: A04 A01"
  },
  {
   "title": "The whole list",
   "steps": [
    "Press trig keys 2 [2], 3 [3], 1 [1], 1 [1], 2 [2], 3 [3] and 4 [4].",
    "The list: A04 A01 A02 A03 A01 A01 A02 A03 A04, nine patterns.",
    "A wrong key? FUNC [Tab] + LEFT [Left] removes the last pattern of the list."
   ],
   "picture": "t8-09-chain-nine.webp",
   "alt": "CREATE ROWS FROM CHAIN with 9/64: A04 A01 A02 A03 A01 A01 A02 A03 A04"
  },
  {
   "title": "Nine rows",
   "steps": [
    "Press YES [Enter]: back in SONG EDIT, with a row for each pattern. The status bar says SONG 1: 9 rows from the chain.",
    "Each row shows its number, its label (the pattern, while it has no label), the pattern, how many times it plays, its length in steps and its tempo. The arrow at the left marks the selected row."
   ],
   "picture": "t8-10-rows.webp",
   "alt": "SONG EDIT with rows 01 to 04: A04, A01, A02, A03, each played 1 time, 32 steps, 120.0 BPM; the status bar says SONG 1: 9 rows from the chain"
  },
  {
   "title": "Columns",
   "text": [
    "LEFT [Left] and RIGHT [Right] choose a column of the selected row; any knob changes it. UP [Up] and DOWN [Down] choose the row."
   ],
   "steps": [
    "Press RIGHT [Right] once: the LABEL of row 01 is highlighted."
   ],
   "picture": "t8-11-label-column.webp",
   "alt": "SONG EDIT with the LABEL column of row 01 highlighted"
  },
  {
   "title": "INTRO",
   "steps": [
    "Turn knob A [A/S] up one step: row 01 is the INTRO."
   ],
   "picture": "t8-12-intro.webp",
   "alt": "SONG EDIT: row 01 labelled INTRO"
  },
  {
   "title": "VERSE",
   "steps": [
    "Press DOWN [Down]: row 02. The LABEL column stays chosen.",
    "Turn knob A [A/S] up two steps: VERSE."
   ],
   "picture": "t8-13-verse.webp",
   "alt": "SONG EDIT: row 01 INTRO, row 02 VERSE highlighted"
  },
  {
   "title": "Two choruses",
   "steps": [
    "DOWN [Down], then knob A [A/S] up three steps: row 03 is CHORUS.",
    "DOWN [Down] and three steps up again: row 04 is CHORUS too."
   ],
   "picture": "t8-14-chorus.webp",
   "alt": "SONG EDIT: rows 01 to 04 INTRO, VERSE, CHORUS, CHORUS"
  },
  {
   "title": "The second verse",
   "steps": [
    "DOWN [Down], knob A [A/S] up two steps: row 05 is VERSE."
   ],
   "picture": "t8-15-verse-two.webp",
   "alt": "SONG EDIT with row 05 VERSE highlighted"
  },
  {
   "title": "The break",
   "steps": [
    "DOWN [Down], knob A [A/S] up five steps: row 06 is BREAK."
   ],
   "picture": "t8-16-break-label.webp",
   "alt": "SONG EDIT: row 05 VERSE, row 06 BREAK highlighted"
  },
  {
   "title": "The last choruses",
   "steps": [
    "Rows 07 and 08: DOWN [Down] and knob A [A/S] up three steps for each: CHORUS."
   ],
   "picture": "t8-17-chorus-two.webp",
   "alt": "SONG EDIT: rows 06 BREAK, 07 CHORUS and 08 CHORUS"
  },
  {
   "title": "The outro",
   "steps": [
    "DOWN [Down] to row 09 and turn knob A [A/S] up eleven steps: OUTRO, the last label."
   ],
   "picture": "t8-18-outro.webp",
   "alt": "SONG EDIT: row 09 OUTRO highlighted, and below it the line END: LOOP"
  },
  {
   "title": "How often",
   "text": [
    "The column with the circular arrow is how many times the row plays before the song moves on."
   ],
   "steps": [
    "Press UP [Up] eight times: row 01.",
    "Press RIGHT [Right] twice: its count, 1, is highlighted."
   ],
   "picture": "t8-19-count-column.webp",
   "alt": "SONG EDIT with the count of row 01 highlighted"
  },
  {
   "title": "The intro twice",
   "steps": [
    "Turn knob A [A/S] up one step: the INTRO plays 2 times."
   ],
   "picture": "t8-20-intro-twice.webp",
   "alt": "SONG EDIT: row 01 INTRO A04 plays 2 times"
  },
  {
   "title": "The verse four times",
   "steps": [
    "DOWN [Down], knob A [A/S] up three steps: the VERSE plays 4 times."
   ],
   "picture": "t8-21-verse-four.webp",
   "alt": "SONG EDIT: row 02 VERSE A01 plays 4 times"
  },
  {
   "title": "The chorus twice",
   "steps": [
    "Rows 03 and 04: DOWN [Down] and knob A [A/S] up one step for each: 2 times."
   ],
   "picture": "t8-22-chorus-twice.webp",
   "alt": "SONG EDIT: rows 01 to 04 play 2, 4, 2 and 2 times"
  },
  {
   "title": "Verse and break",
   "steps": [
    "Row 05: DOWN [Down], knob A [A/S] up three steps: 4 times.",
    "Row 06, the BREAK: DOWN [Down] and leave it at 1."
   ],
   "picture": "t8-23-break-once.webp",
   "alt": "SONG EDIT: row 05 VERSE plays 4 times, row 06 BREAK once, highlighted"
  },
  {
   "title": "To the end",
   "steps": [
    "Rows 07, 08 and 09: DOWN [Down] and knob A [A/S] up one step for each: 2 times."
   ],
   "picture": "t8-24-outro-twice.webp",
   "alt": "SONG EDIT: rows 07 CHORUS, 08 CHORUS and 09 OUTRO each play 2 times"
  },
  {
   "title": "Mutes for the break",
   "text": [
    "In the break, KICK and BASS rest. A row can mute tracks of its pattern."
   ],
   "steps": [
    "Press UP [Up] three times: row 06, the BREAK.",
    "Press RIGHT [Right] three times: the last column, the row's mutes (the loudspeaker)."
   ],
   "picture": "t8-25-mute-column.webp",
   "alt": "SONG EDIT with the mute column of row 06 BREAK highlighted"
  },
  {
   "title": "ROW MUTE",
   "steps": [
    "Press YES [Enter]: ROW MUTE. The trig keys stand for the 16 tracks; green ones play in this row."
   ],
   "picture": "t8-26-row-mute.webp",
   "alt": "ROW MUTE for row 06: all sixteen trig keys green; the status bar explains ROW MUTE"
  },
  {
   "title": "Mute KICK and BASS",
   "steps": [
    "Press trig key 1 [1] (KICK) and trig key 9 [Q] (BASS): their lights go out."
   ],
   "picture": "t8-27-row-muted.webp",
   "alt": "ROW MUTE for row 06: trig keys 1 and 9 dark, the others green"
  },
  {
   "title": "The END line",
   "text": [
    "After its last row the song starts again from row 01: END: LOOP. This one should stop instead."
   ],
   "steps": [
    "Press YES [Enter]: ROW MUTE is done.",
    "Press DOWN [Down] four times: the cursor is on the END line below row 09."
   ],
   "picture": "t8-28-end-loop.webp",
   "alt": "SONG EDIT: the last rows and, selected, END: LOOP"
  },
  {
   "title": "Stop at the end",
   "steps": [
    "Turn knob A [A/S] down one step: END: STOP."
   ],
   "picture": "t8-29-end-stop.webp",
   "alt": "SONG EDIT: the last rows and, selected, END: STOP"
  },
  {
   "title": "Play the song",
   "steps": [
    "Press NO [Backspace]: the main screen, in SONG mode. Its top line shows the song's position; the open pattern is A04, the pattern of row 01.",
    "Press PLAY [Space]: the song plays, from the intro to the outro, and stops. STOP [Escape] stops it earlier; a second STOP [Escape] goes back to row 01."
   ],
   "picture": "t8-30-song-mode.webp",
   "alt": "The main screen in SONG mode: its top line reads A04 1:01/09 INTRO, song 1 at row 01 of 09"
  },
  {
   "title": "Keep it",
   "text": [
    "Save your song: click Save as… in the toolbar, choose a folder and a name, and click Save. Save keeps later changes in the same file."
   ],
   "tip": "The snare fill of A01 and A03 plays in the last repeat of their rows, just before the song moves on."
  },
  {
   "title": "Well done",
   "text": [
    "You made a song: a beat, shaped sounds, a bass line and chords, two bars that move, space and swing, four patterns and nine rows.",
    "The help page explains everything else: sampling, the synthesis machines, presets and kits, MIDI and more. Open it with Help in the toolbar."
   ]
  }
 ]
});
