// The slides of tutorial 8.
Deck.episode({
 "number": 8,
 "title": "Make the song",
 "slides": [
  {
   "title": "Make the song",
   "text": [
    "The last step: a song of nine rows from the four patterns."
   ]
  },
  {
   "title": "Open SONG EDIT",
   "steps": [
    "Press SONG [F11], then trig key 1 [1]: song 1 is chosen and SONG mode is on.",
    "Press FUNC [Tab] + SONG [F11]: SONG EDIT.",
    "On the empty song, press YES [Enter] on INSERT ROW: the first row plays the open pattern."
   ],
   "picture": "song-edit.webp",
   "alt": "SONG EDIT of the empty song 1: INSERT ROW and CREATE ROWS FROM CHAIN"
  },
  {
   "title": "The rows",
   "text": [
    "FUNC [Tab] + DOWN [Down] inserts a copy of the row under the cursor; UP [Up] and DOWN [Down] move the cursor; LEFT [Left] and RIGHT [Right] choose a column (LABEL, PTN, repeats, length, tempo, mutes); any knob changes the chosen column."
   ],
   "steps": [
    "INTRO: A04, 2 times",
    "VERSE: A01, 4 times",
    "CHORUS: A02, 2 times",
    "CHORUS: A03, 2 times",
    "VERSE: A01, 4 times",
    "BREAK: A01, once",
    "CHORUS: A02, 2 times",
    "CHORUS: A03, 2 times",
    "OUTRO: A04, 2 times"
   ],
   "picture": "rows.webp",
   "alt": "SONG EDIT with the first rows: INTRO A04 2, VERSE A01 4, CHORUS A02 2, CHORUS A03 2"
  },
  {
   "title": "The break",
   "steps": [
    "On the BREAK row, go right to the last column, the mutes, and press YES [Enter].",
    "Press trig keys 1 [1] and 9 [Q]: their lights go out, KICK and BASS are muted in this row.",
    "Press YES [Enter] when done."
   ],
   "picture": "break.webp",
   "alt": "Row 06 BREAK with ROW 06 MUTE: TRIG KEYS; all trig keys green except 1 and 9"
  },
  {
   "title": "The end",
   "steps": [
    "Press DOWN [Down] until the cursor is on the END row below OUTRO.",
    "Turn any knob down: END: STOP, the song stops after its last row instead of starting again."
   ],
   "picture": "end.webp",
   "alt": "The last rows CHORUS A03 and OUTRO A04, and below them END: STOP"
  },
  {
   "title": "Play it",
   "steps": [
    "Press NO [Backspace] to leave SONG EDIT.",
    "Press PLAY [Space]: the song plays from row 1 to its end."
   ],
   "tip": "The snare fill plays in the last repeat of every row of A01 and A03."
  },
  {
   "title": "Well done",
   "text": [
    "You made a song. The help page explains everything else: sampling, synthesis, MIDI and more."
   ]
  }
 ]
});
