// The slide deck of a tutorial: episode.js hands its slides to Deck.episode,
// deck.js then shows them.
"use strict";
var Deck = {
  data: null,
  episode: function (data) { Deck.data = data; }
};
