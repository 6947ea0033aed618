// The slides of tutorial 3.
Deck.episode({
 "number": 3,
 "title": "Choose and shape sounds",
 "slides": [
  {
   "title": "Choose and shape sounds",
   "text": [
    "Every track's sound comes from a source (a sample or a synthesiser), goes through a filter and an envelope, and on to the effects. The page keys show each of these for the active track.",
    "First you try other sounds for the BASS, then you bring the pattern back and shape the BASS with its filter. The beat from tutorial 2 stays as it is.",
    "Coming from tutorial 2, carry on. Otherwise choose Tutorial 3 in the toolbar's Load example… list."
   ]
  },
  {
   "title": "Select the BASS",
   "steps": [
    "If REC is lit, press REC [F1] to leave GRID RECORDING.",
    "Press trig key 9 [Q]: the BASS plays and becomes the active track. Press it a few times to hear it.",
    "The TRIG page shows what a trig plays: NOTE C5 (60), VEL (velocity), LEN (note length 1/16) and PROB (probability 100%) on the top row."
   ],
   "picture": "bass.webp",
   "alt": "The BASS active: SMP 9 on the screen and the TRIG page with NOTE C5 (60), VEL, LEN 1/16 and PROB 100%"
  },
  {
   "title": "Keep a copy first",
   "steps": [
    "Hold FUNC [Tab] and press YES [Enter]: the status bar says PATTERN A01 SAVED (TEMPORARY).",
    "The program now keeps a copy of the pattern, sounds included. Later FUNC [Tab] + NO [Backspace] brings it back, so you can try anything."
   ],
   "picture": "keep-copy.webp",
   "alt": "The TRIG page of the BASS; the status bar says PATTERN A01 SAVED (TEMPORARY)"
  },
  {
   "title": "The second half of a page",
   "steps": [
    "Press TRIG [F5]: the page key of the page on the screen turns to its second half.",
    "Here: RTRG (retrig, a trig repeated fast) with VFAD, LEN and RATE, then PTIM and PORT (portamento, a glide between notes)."
   ],
   "picture": "trig-half.webp",
   "alt": "The second half of the TRIG page: RTRG, VFAD, LEN and RATE on top, PTIM and PORT below",
   "tip": "DOWN [Down] and UP [Up] also step through the parts of a page."
  },
  {
   "title": "The source",
   "steps": [
    "Press SRC [F6]: the SRC page of the BASS's sample player.",
    "TUNE (in semitones), PLAY (forwards or backwards), SAMP (the sample slot: A 9), STRT, LEN and LOOP (where the sample starts, how much of it plays and where it loops) and LEV (its level)."
   ],
   "picture": "src.webp",
   "alt": "The SRC page: TUNE +0, PLAY FWD, SAMP A 9 on top, STRT, LEN, LOOP and LEV below"
  },
  {
   "title": "The sample",
   "steps": [
    "Press SRC [F6] again: its second half draws the sample: a deep, short sub bass."
   ],
   "picture": "src-wave.webp",
   "alt": "The second half of the SRC page: the sample drawn as a wave across the screen"
  },
  {
   "title": "Names and numbers",
   "steps": [
    "Hold SRC [F6]. The press turns the page back to its first half, and while you hold the key the screen shows the values as numbers: SAMP reads SUB-BASS.",
    "Release SRC [F6]."
   ],
   "picture": "src-numbers.webp",
   "alt": "SRC held: TUNE +0, PLAY FWD, SAMP SUB-BASS, STRT 0, LEN 127, LOOP 0 and LEV 127 as numbers"
  },
  {
   "title": "Try another sample",
   "steps": [
    "Turn knob D [J/K] up one step: the list of the project's sample slots opens, and the BASS takes slot 010, SAW-LEAD.",
    "Press trig key 9 [Q] to hear it. Turn knob D [J/K] further to try the other slots."
   ],
   "picture": "samp-list.webp",
   "alt": "The sample slot list on the screen: slots 005 WOOD-BLOCK to 010 SAW-LEAD, the last one marked; YES:OK NO:X on top"
  },
  {
   "title": "Keep it",
   "steps": [
    "Turn knob D [J/K] back to 010 SAW-LEAD and press YES [Enter]: the status bar says SAMPLE selected, and SAMP shows A 10.",
    "NO [Backspace] would have brought the old sample back."
   ],
   "picture": "samp-kept.webp",
   "alt": "The SRC page with SAMP A 10; the status bar says SAMPLE selected"
  },
  {
   "title": "All the samples",
   "steps": [
    "Hold FUNC [Tab] and press SAMPLING [F3]: the SAMPLES menu. +RIVUR holds the sample files on the computer, PROJECT RAM the samples of this project."
   ],
   "picture": "samples.webp",
   "alt": "The SAMPLES menu: +RIVUR marked, PROJECT RAM below"
  },
  {
   "title": "The factory library",
   "steps": [
    "Press YES [Enter] on +RIVUR: its folders show, FACTORY first.",
    "Press YES [Enter] on FACTORY: DRUMS, FX and TONAL. The lock means that these files cannot be changed."
   ],
   "picture": "factory.webp",
   "alt": "The FACTORY folder: DRUMS, FX and TONAL, each with a lock"
  },
  {
   "title": "Listen to samples",
   "steps": [
    "Press DOWN [Down] twice to TONAL and YES [Enter], then YES [Enter] on BASS.",
    "SUB-BASS is the BASS's own sample: A009 at its right is the project slot it is in.",
    "FUNC [Tab] + YES [Enter] plays the sample under the cursor, and NO [Backspace] goes one folder up. Look around in the other folders if you like."
   ],
   "picture": "bass-folder.webp",
   "alt": "The folder FACTORY, TONAL, BASS: SUB-BASS with the slot A009 at its right"
  },
  {
   "title": "The machine list",
   "steps": [
    "Press SRC [F6]: back to the main screen.",
    "Hold FUNC [Tab] and press SRC [F6]: the machine list of track 9. The mark shows its source machine, ONESHOT: it plays the sample once on every trig."
   ],
   "picture": "machines.webp",
   "alt": "The MACHINE T9 screen with the SRC tab: ONESHOT marked, then WERP, STRETCH, REPITCH, SLICE and GRID"
  },
  {
   "title": "A synthesiser",
   "steps": [
    "Press DOWN [Down] seven times: TRESKA, at the end of the list, is under the cursor. TRESKA is a synthesiser with 24 sound models."
   ],
   "picture": "treska-cursor.webp",
   "alt": "The machine list scrolled to its end: STRETCH, REPITCH, SLICE, GRID, MIDI and TRESKA, TRESKA under the cursor"
  },
  {
   "title": "Make the BASS a synthesiser",
   "steps": [
    "Press YES [Enter]: the status bar says SRC MACHINE: TRESKA. The box shows SYN 9 and the top line EXTRA MACHINE.",
    "The SRC page now holds the synthesiser: TUNE, MODL (the model, VA), HARM, TIMB, MORP, DEC, LPG and AUX. Press trig key 9 [Q] to hear it."
   ],
   "picture": "treska.webp",
   "alt": "The BASS as a TRESKA synthesiser: SYN 9, EXTRA MACHINE, and TUNE, MODL VA, HARM, TIMB, MORP, DEC, LPG and AUX"
  },
  {
   "title": "Another model",
   "steps": [
    "Turn knob B [D/F] up two steps: MODL shows FM, a model of bright, bell-like tones. Press trig key 9 [Q].",
    "Try the knobs C to H on each model: the help page's Machines section tells what they do."
   ],
   "picture": "model.webp",
   "alt": "The TRESKA SRC page with MODL FM"
  },
  {
   "title": "Bring the pattern back",
   "steps": [
    "Hold FUNC [Tab] and press NO [Backspace]: the status bar says PATTERN A01 RELOADED.",
    "The pattern is as you kept it: the BASS plays its sample again (SMP 9, SAMP A 9)."
   ],
   "picture": "reload.webp",
   "alt": "The SRC page with SMP 9 and SAMP A 9 again; the status bar says PATTERN A01 RELOADED",
   "tip": "Without a kept copy, FUNC [Tab] + NO [Backspace] brings the pattern back as it was when the project was loaded or saved."
  },
  {
   "title": "The filter",
   "steps": [
    "Press FLTR [F7]: the filter page. FREQ on knob E is the filter's frequency, RESO on knob F its resonance."
   ],
   "picture": "fltr.webp",
   "alt": "The FLTR page of the BASS: ATK, DEC, SUS and REL on top, FREQ, RESO, TYPE and ENV below"
  },
  {
   "title": "Darker",
   "steps": [
    "Turn knob E [Z/X] down from 127 to 70 (57 steps; FUNC [Tab] held makes each step eight). Press trig key 9 [Q] as you go: the sound gets darker."
   ],
   "picture": "freq.webp",
   "alt": "The FLTR page with knob E turned down: FREQ at about half"
  },
  {
   "title": "Resonance",
   "steps": [
    "Turn knob F [C/V] up from 0 to 50: the filter sings at its frequency."
   ],
   "picture": "reso.webp",
   "alt": "The FLTR page with knob F turned up: RESO at about a third"
  },
  {
   "title": "The second half of FLTR",
   "steps": [
    "Press FLTR [F7] again: DEL, KEY.T, BASE and WIDTH, BW.RT and RSET, the second half of the filter page."
   ],
   "picture": "fltr-half.webp",
   "alt": "The second half of the FLTR page: DEL, KEY.T, BASE and WIDTH on top, BW.RT and RSET below"
  },
  {
   "title": "Check the numbers",
   "steps": [
    "Hold FLTR [F7]: the press turns back to the first half, and while you hold it the values show as numbers: FREQ 70, RESO 50.",
    "If they differ, keep FLTR [F7] held and turn knob E [Z/X] or knob F [C/V] until they read 70 and 50. Then release FLTR [F7]."
   ],
   "picture": "fltr-numbers.webp",
   "alt": "FLTR held on the BASS track: the screen shows FREQ 70 and RESO 50 as numbers"
  },
  {
   "title": "Filter machines",
   "steps": [
    "Hold FUNC [Tab] and press SRC [F6] while the FLTR page shows: the machine list opens on its FLTR tab. The BASS uses MULTI-MODE; LOWPASS 4, EQ, COMB-, COMB+ and LEGACY are the other filters.",
    "Press NO [Backspace] to close the list without a change."
   ],
   "picture": "filters.webp",
   "alt": "The MACHINE T9 screen with the FLTR tab: MULTI-MODE marked, then LOWPASS 4, EQ, COMB-, COMB+ and LEGACY"
  },
  {
   "title": "The volume envelope",
   "steps": [
    "Press AMP [F8]: the envelope of the volume is drawn: ATK (attack), HOLD and DEC (decay) on knobs A to C.",
    "Below: RSET, MODE, PAN (left or right) and VOL (volume)."
   ],
   "picture": "amp.webp",
   "alt": "The AMP page: the envelope drawn across the top, RSET, MODE, PAN and VOL below"
  },
  {
   "title": "The envelope in numbers",
   "steps": [
    "Hold AMP [F8]: ATK 0, HOLD NOTE, DEC 80, RSET ON, MODE AHD, PAN C (centre), VOL 127. Release AMP [F8].",
    "AMP has one part only, so holding it shows its numbers straight away."
   ],
   "picture": "amp-numbers.webp",
   "alt": "AMP held: ATK 0, HOLD NOTE, DEC 80, RSET ON, MODE AHD, PAN C and VOL 127 as numbers"
  },
  {
   "title": "Effects",
   "steps": [
    "Press FX [F9]: the track's own effects, BR (bit reduction), OVER (overdrive) and SRR (sample rate reduction), and below DEL, REV and CHR: how much of the track goes to the delay, the reverb and the chorus. Tutorial 6 uses them."
   ],
   "picture": "fx.webp",
   "alt": "The FX page: BR, OVER, SRR and ROUT on top, DEL, REV, CHR and OD.RT below"
  },
  {
   "title": "Movement",
   "steps": [
    "Press MOD [F10]: LFO 1, one of three LFOs that move a value of the track up and down: SPD (speed), DEST (the value it moves) and DEP (how far).",
    "Each further press of MOD [F10] shows the next LFO: LFO 2, LFO 3, then LFO 1 again."
   ],
   "picture": "mod.webp",
   "alt": "The MOD page: LFO 1 with SPD, MULT, FADE, DEST NONE, WAVE TRI, SPH, MODE and DEP 0.00"
  },
  {
   "title": "Keep the sound as a preset",
   "steps": [
    "Press PRESET/KIT [F12]: the PRESET/KIT menu.",
    "With UP [Up] and DOWN [Down], move the cursor to SAVE under PRESET."
   ],
   "picture": "preset-menu.webp",
   "alt": "The PRESET/KIT menu: PRESET LOAD, SAVE, MANAGE, POOL and KIT LOAD, SAVE, MANAGE; PRESET SAVE marked"
  },
  {
   "title": "A slot for the preset",
   "steps": [
    "Press YES [Enter]: the preset slots of bank A. A001 is under the cursor and free (----)."
   ],
   "picture": "preset-slots.webp",
   "alt": "SAVE PRESET T9 (ALL): the slots A001 to A007, all free, A001 marked"
  },
  {
   "title": "Its name",
   "steps": [
    "Press YES [Enter]: the naming screen offers the track's name, BASS. The arrows and FUNC [Tab] would change it; keep BASS."
   ],
   "picture": "preset-name.webp",
   "alt": "The PRESET NAME screen with the name BASS and the keys for editing it"
  },
  {
   "title": "A tag",
   "steps": [
    "Press YES [Enter]: the tags, with the cursor on <SAVE>.",
    "Press UP [Up] three times and RIGHT [Right] once: the cursor is on BASS. Press YES [Enter] to tick it.",
    "Press DOWN [Down] three times: back on <SAVE>."
   ],
   "picture": "preset-tags.webp",
   "alt": "PRESET TAGS: the tag BASS ticked, <SAVE> marked"
  },
  {
   "title": "Save",
   "steps": [
    "Press YES [Enter]: the status bar says PRESET BASS saved to slot A001, and the main screen comes back."
   ],
   "picture": "preset-saved.webp",
   "alt": "The main screen with the MOD page; the status bar says PRESET BASS saved to slot A001"
  },
  {
   "title": "Your preset",
   "steps": [
    "Press PRESET/KIT [F12], move the cursor to LOAD under PRESET and press YES [Enter]: the list shows your preset, A001 BASS, with its tag.",
    "Press trig key 9 [Q] to hear the preset. Presets keep sounds for any track and any project.",
    "Press NO [Backspace] twice to leave without loading."
   ],
   "picture": "preset-load.webp",
   "alt": "LOAD PRESET T9 (ALL): A001 BASS with the tag BASS"
  },
  {
   "title": "Done",
   "text": [
    "Press TRIG [F5] to show the TRIG page again. The BASS now has FREQ 70 and RESO 50. In the next tutorial it plays a line, and CHORD adds chords."
   ]
  }
 ]
});
