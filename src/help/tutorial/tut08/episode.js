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
    "Press SONG [F11] and trig key 1 [1]: song 1, SONG mode.",
    "Press FUNC [Tab] + SONG [F11]: SONG EDIT.",
    "On the empty song, press YES [Enter] on INSERT ROW."
   ]
  },
  {
   "title": "The rows",
   "text": [
    "FUNC [Tab] + DOWN [Down] inserts a row; LEFT [Left] and RIGHT [Right] choose a column; the knobs change it."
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
   ]
  },
  {
   "title": "The break",
   "steps": [
    "On the BREAK row, go to the mutes column and press YES [Enter].",
    "Press trig keys 1 [1] and 9 [Q]: KICK and BASS are muted in this row.",
    "Press YES [Enter] when done."
   ]
  },
  {
   "title": "Play it",
   "steps": [
    "Press NO [Backspace] to leave SONG EDIT.",
    "Press PLAY [Space]: the song plays from row 1 to its end."
   ],
   "tip": "The snare fill plays at the end of each VERSE row."
  },
  {
   "title": "Well done",
   "text": [
    "You made a song. The help page explains everything else: sampling, synthesis, MIDI and more."
   ]
  }
 ]
});
