// Shows the slides of Deck.data one at a time: buttons and the arrow keys
// move between them, the address keeps the slide number (#3).
"use strict";
(function () {
  var data = Deck.data;
  if (!data) return;
  var slides = data.slides;
  var main = document.getElementById("slide");
  var count = document.getElementById("count");
  var prev = document.getElementById("prev");
  var next = document.getElementById("next");
  var index = 0;

  function element(tag, cls, text) {
    var e = document.createElement(tag);
    if (cls) e.className = cls;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  function show(i) {
    index = Math.max(0, Math.min(slides.length - 1, i));
    var s = slides[index];
    main.textContent = "";
    main.appendChild(element("h1", null, s.title));
    (s.text || []).forEach(function (t) { main.appendChild(element("p", null, t)); });
    if (s.steps) {
      var ol = element("ol");
      s.steps.forEach(function (t) { ol.appendChild(element("li", null, t)); });
      main.appendChild(ol);
    }
    if (s.keys) {
      var keys = element("div", "keys");
      s.keys.forEach(function (k) { keys.appendChild(element("span", "key", k)); });
      main.appendChild(keys);
    }
    if (s.picture) {
      var img = element("img");
      img.src = "assets/" + s.picture;
      img.alt = s.alt || s.title;
      main.appendChild(img);
    }
    if (s.tip) main.appendChild(element("div", "tip", "TIP: " + s.tip));
    count.textContent = (index + 1) + " / " + slides.length;
    prev.disabled = index === 0;
    next.disabled = index === slides.length - 1;
    if (location.hash !== "#" + (index + 1)) history.replaceState(null, "", "#" + (index + 1));
  }

  prev.addEventListener("click", function () { show(index - 1); });
  next.addEventListener("click", function () { show(index + 1); });
  document.addEventListener("keydown", function (e) {
    if (e.key === "ArrowRight" || e.key === "PageDown" || e.key === " ") { show(index + 1); e.preventDefault(); }
    else if (e.key === "ArrowLeft" || e.key === "PageUp") { show(index - 1); e.preventDefault(); }
    else if (e.key === "Home") show(0);
    else if (e.key === "End") show(slides.length - 1);
  });
  document.title = "Tutorial " + data.number + " · " + data.title;
  document.getElementById("title").textContent = "Tutorial " + data.number + " · " + data.title;
  show((parseInt(location.hash.slice(1), 10) || 1) - 1);
})();
