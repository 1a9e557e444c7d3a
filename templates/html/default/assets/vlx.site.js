/* The site's behaviour: the table of contents drawn from vlx.toc.js, the narrow-screen toggle and
   the search over vlx.search.js. Plain script, no modules and no requests, so the site works
   from the disk (file://) as well as from a server. Every text goes in as text, never as markup. */
(function () {
  "use strict";
  var doc = document;
  doc.documentElement.className += " vlx-js";

  function currentPage() {
    var page = doc.body.getAttribute("data-vlx-page");
    if (page) return page;
    var parts = location.pathname.split("/");
    return decodeURIComponent(parts[parts.length - 1] || "");
  }

  function element(name, className, text) {
    var e = doc.createElement(name);
    if (className) e.className = className;
    if (text !== undefined) e.textContent = text;
    return e;
  }

  /* ---- table of contents ---- */

  var branchCount = 0;

  // The list of one level; answers whether the current page is in it.
  function buildLevel(nodes, page, list) {
    var holdsCurrent = false;
    for (var i = 0; i < nodes.length; i++) {
      var node = nodes[i], caption = node[0], href = node[1], external = node[2] === 1, children = node[3];
      var item = element("li");
      var link = element("a", "", caption);
      link.href = href;
      if (external) link.rel = "external";
      var isCurrent = !external && href === page;
      if (isCurrent) link.setAttribute("aria-current", "page");
      if (children.length) {
        var sub = element("ul");
        sub.id = "vlx-toc-branch-" + (++branchCount);
        var open = buildLevel(children, page, sub) || isCurrent;
        var toggle = element("button", "vlx-branch");
        toggle.type = "button";
        toggle.setAttribute("aria-expanded", open ? "true" : "false");
        toggle.setAttribute("aria-controls", sub.id);
        toggle.appendChild(element("span", "vlx-hidden", (open ? "Collapse " : "Expand ") + caption));
        toggle.addEventListener("click", onBranchToggle);
        sub.hidden = !open;
        item.appendChild(toggle);
        item.appendChild(link);
        item.appendChild(sub);
        if (open) holdsCurrent = true;
      } else {
        item.appendChild(link);
      }
      if (isCurrent) holdsCurrent = true;
      list.appendChild(item);
    }
    return holdsCurrent;
  }

  function onBranchToggle() {
    var open = this.getAttribute("aria-expanded") !== "true";
    this.setAttribute("aria-expanded", open ? "true" : "false");
    doc.getElementById(this.getAttribute("aria-controls")).hidden = !open;
    var label = this.firstChild, caption = this.nextSibling.textContent;
    label.textContent = (open ? "Collapse " : "Expand ") + caption;
  }

  function drawToc() {
    var holder = doc.querySelector(".vlx-toc-tree");
    if (!holder || !window.vlxToc) return;
    var list = element("ul");
    buildLevel(window.vlxToc, currentPage(), list);
    holder.appendChild(list);
  }

  function wireToggle() {
    var button = doc.querySelector(".vlx-toc-toggle");
    if (!button) return;
    button.addEventListener("click", function () {
      var open = !/\bvlx-toc-open\b/.test(doc.body.className);
      doc.body.className = open ? doc.body.className + " vlx-toc-open" : doc.body.className.replace(/\s*\bvlx-toc-open\b/, "");
      button.setAttribute("aria-expanded", open ? "true" : "false");
      if (open) {
        var first = doc.querySelector("#vlx-toc a");
        if (first) first.focus();
      }
    });
  }

  /* ---- search ---- */

  // As the index cuts words: these characters separate, words of fewer than three characters are
  // not indexed (but in Chinese, Japanese and Korean text). The index lowers A to Z only: words are
  // compared lower-cased on both sides, so that "überblick" finds "Überblick".
  var separators = /[\u0000\t\n\r !"$'()*+,\-.\/:;<=>?\[\\\]^{}]+/;

  // Chinese, Japanese and Korean words are indexed at any length, cut as the browser cuts them.
  var cjk = /[\u1100-\u11FF\u3040-\u30FF\u3130-\u318F\u3400-\u4DBF\u4E00-\u9FFF\uAC00-\uD7AF\uF900-\uFAFF]/;

  function queryWords(text) {
    var words = [], parts = text.split(separators);
    for (var i = 0; i < parts.length; i++) {
      var w = parts[i].toLowerCase(), pieces = [w];
      if (cjk.test(w) && window.Intl && Intl.Segmenter) {
        var it = new Intl.Segmenter(undefined, {granularity: "word"}).segment(w)[Symbol.iterator](), step;
        for (pieces = []; !(step = it.next()).done;) if (step.value.isWordLike) pieces.push(step.value.segment);
      }
      for (var p = 0; p < pieces.length; p++)
        if ((pieces[p].length >= 3 || cjk.test(pieces[p])) && words.indexOf(pieces[p]) < 0) words.push(pieces[p]);
    }
    return words;
  }

  function decodeCaption(encoded) {
    var box = doc.createElement("textarea");
    box.innerHTML = unescape(encoded);
    return box.value;
  }

  // Topic number -> score for the pages holding every word (a word also matches longer words it
  // begins).
  function findTopics(words) {
    var scores = null;
    for (var w = 0; w < words.length; w++) {
      var found = {};
      for (var i = 0; i + 1 < window.oWl.length; i += 2) {
        var word = window.oWl[i].toLowerCase();
        if (word.lastIndexOf(words[w], 0) !== 0) continue;
        var pairs = window.oWl[i + 1], exact = word === words[w];
        for (var p = 0; p < pairs.length; p++)
          found[pairs[p][0]] = (found[pairs[p][0]] || 0) + pairs[p][1] * (exact ? 2 : 1);
      }
      if (scores === null) {
        scores = found;
      } else {
        var both = {};
        for (var t in scores) if (found.hasOwnProperty(t)) both[t] = scores[t] + found[t];
        scores = both;
      }
    }
    return scores || {};
  }

  function runSearch() {
    var results = doc.getElementById("vlx-search-results");
    if (!results) return;
    var query = new URLSearchParams(location.search).get("q") || "";
    var input = doc.getElementById("vlx-q");
    if (input) input.value = query;
    while (results.firstChild) results.removeChild(results.firstChild);
    if (!window.bSearchDataLoaded) {
      results.appendChild(element("p", "", "The search data could not be loaded."));
      return;
    }
    var words = queryWords(query);
    if (!words.length) {
      results.appendChild(element("p", "", query ? "Type a word of three letters or more." : "Type the words to look for."));
      return;
    }
    var scores = findTopics(words), order = [];
    for (var t in scores) order.push(+t);
    order.sort(function (a, b) { return scores[b] - scores[a] || a - b; });
    results.appendChild(element("p", "vlx-search-count",
      order.length === 0 ? "No page contains \u201C" + query + "\u201D." :
      order.length + (order.length === 1 ? " page contains \u201C" : " pages contain \u201C") + query + "\u201D."));
    if (!order.length) return;
    var list = element("ol");
    for (var i = 0; i < order.length; i++) {
      var topic = window.aTl[order[i]];
      if (!topic) continue;
      var item = element("li"), link = element("a", "", decodeCaption(topic[1]));
      link.href = /^[a-z0-9_\-]+\.html$/i.test(topic[0]) ? topic[0] : unescape(topic[0]);
      item.appendChild(link);
      list.appendChild(item);
    }
    results.appendChild(list);
  }

  function start() {
    drawToc();
    wireToggle();
    runSearch();
  }

  if (doc.readyState === "loading") doc.addEventListener("DOMContentLoaded", start);
  else start();
})();
