// The fixed parts of the review page: its style and its one script. The page
// allows only this script to run, by its SHA-256 (kReviewScriptHash); after
// changing the script, put the new hash here (the review page test prints
// it), or the browser refuses to run the script.
#pragma once

namespace lx::cli {

// The [hidden] rule needs !important: the display: flex of the filter bar and the display: block
// of narrow-screen rows would otherwise show what the script has hidden. It holds in print as
// well, so rows the filter hides are not printed. Below 40em the table head is clipped out of
// sight and td::before prints each cell's data-label instead, the attribute ReviewPage::OpenCell
// writes; a cell opened without a label loses its heading there. The ids and the classes done and
// left are shared with the script, so renaming one means changing both, and then the hash below.
inline constexpr char kReviewStyle[] = R"css(
[hidden] { display: none !important; }
html { -webkit-text-size-adjust: 100%; }
body { font: 15px/1.45 system-ui, sans-serif; margin: 1.2em 1.5em; color: #111; background: #fff;
       overflow-wrap: anywhere; }
h1 { font-size: 1.6em; margin: 0 0 .3em; }
h1 .spouse { font-weight: normal; }
h2 { font-size: 1.3em; margin: 1.4em 0 .5em; border-bottom: 2px solid #555; }
h3 { font-size: 1.1em; margin: 1.2em 0 .3em; }
h3.part { font-size: 1.15em; border-bottom: 1px solid #999; margin-top: 1.6em; }
h4 { font-size: 1em; margin: 1em 0 .3em; }
p { margin: .3em 0; }
.kicker { text-transform: uppercase; letter-spacing: .06em; font-size: .8em; color: #444; margin: 0; }
#identity { display: flex; flex-wrap: wrap; gap: .2em 2em; margin: .2em 0 .8em; }
#identity div { display: flex; flex-wrap: wrap; gap: 0 .4em; }
#identity dt { color: #444; flex: none; }
#identity dt::after { content: ':'; }
#identity dd { margin: 0; }
table { border-collapse: collapse; margin: .2em 0 1em; }
th, td { border: 1px solid #bbb; padding: .2em .5em; text-align: left; vertical-align: top;
         unicode-bidi: isolate; }
th { background: #eee; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
.text { white-space: pre-wrap; font-family: monospace; }
.text::before, .text::after { content: '"'; color: #555; }
.number { font-variant-numeric: tabular-nums; }
small.code { font: .78em monospace; color: #444; }
.ctl { font: .75em monospace; border: 1px solid #888; border-radius: 3px; padding: 0 .2em; color: #444; }
.note, .line, .cents { color: #444; }
.line { font: .9em system-ui, sans-serif; }
#result { padding: .5em .8em; margin: .6em 0; border: 2px solid #555; }
.headline { font-weight: bold; }
#result .headline { font-size: 1.1em; }
#result.done { border-color: #060; background: #eef8ee; }
#result.failed { border-color: #b00; background: #fee; }
#result.warn { border-color: #b60; background: #fff4e0; }
#result .support { font-size: .85em; color: #444; }
.warn { border: 2px solid #b60; background: #fff4e0; padding: .4em .6em; }
.totals { display: flex; flex-wrap: wrap; gap: .2em 1.5em; list-style: none; padding: 0; margin: .4em 0; }
.totals .count { font-weight: bold; }
table.work td.tick { text-align: center; }
table.work input[type=checkbox] { width: 1.25em; height: 1.25em; margin: 0; }
table.work label { font-family: monospace; font-weight: bold; cursor: pointer; }
table.work tr.done td { background: #f2f2f2; color: #444; }
table.work tr.done label::after { content: ' (done)'; font-family: system-ui, sans-serif; font-weight: normal; }
.tools { margin: .6em 0; }
button { font: inherit; padding: .15em .7em; }
details#nothing-to-enter { margin: 1.2em 0; }
details#nothing-to-enter summary { cursor: pointer; font-weight: bold; }
.status small.code { display: block; }
.st-notRead .status { color: #a00; font-weight: bold; }
.st-written .status { color: #060; }
.badge { font-size: .8em; border: 1px solid currentColor; border-radius: 3px; padding: 0 .3em;
         white-space: nowrap; }
.badge.other { color: #6b3a00; font-weight: bold; background: #ffe58a; }
tr.other-instance td { background: #fff2b3; }
tr.other-instance td:first-child { border-left: 4px solid #c80; }
tr:target td, section:target > h4 { background: #dbeaff; }
/* The sticky filter bar never covers the row a link leads to. */
[id] { scroll-margin-top: 4.5em; }
#filter-bar { position: sticky; top: 0; z-index: 1; background: #fff; padding: .4em 0;
              border-bottom: 1px solid #ccc; display: flex; align-items: center; gap: .5em;
              flex-wrap: nowrap; }
#filter-bar label { flex: none; }
#filter { flex: 0 1 22em; min-width: 4em; font: inherit; }
#shown { font-size: .85em; color: #444; white-space: nowrap; flex: none; }
/* Narrow screens: each row of a table becomes a block of labelled lines. */
@media (max-width: 40em) {
  body { margin: .8em; }
  table, thead, tbody, tr, th, td { display: block; }
  table { border: none; }
  thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
  tr { border: 1px solid #bbb; margin: 0 0 .5em; }
  td { border: none; border-top: 1px solid #e4e4e4; display: flex; gap: .6em; }
  td:first-child { border-top: none; }
  td:empty { display: none; }
  td::before { content: attr(data-label); flex: 0 0 6.5em; color: #444; font-size: .85em; }
  td.num { text-align: left; }
  table.work td.tick { text-align: left; }
  #shown .lines { display: none; }
}
@media print {
  #filter-bar, .tools { display: none !important; }
  body:not(:has(#print-all:checked)) #details { display: none; }
  body { margin: 0; font-size: 9.5pt; }
  a { color: inherit; text-decoration: none; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
  h2, h3, h4 { break-after: avoid; }
  tr:target td { background: none; }
  #result { break-inside: avoid; }
}
)css";

// Reads nothing but the rows' data attributes, the filter box and the tick
// boxes, and writes only hidden flags, classes, counts and the ticks kept in
// the browser's storage: no markup is ever built from the page's data.
inline constexpr char kReviewScript[] = R"js(
(function () {
  'use strict';
  function all(selector, root) {
    return Array.prototype.slice.call((root || document).querySelectorAll(selector));
  }
  var bar = document.getElementById('filter-bar');
  var box = document.getElementById('filter');
  var shownValues = document.getElementById('shown-values');
  var shownLines = document.getElementById('shown-lines');
  var rows = all('tr[data-key]');
  var keys = rows.map(function (row) { return String(row.getAttribute('data-key')).toLowerCase(); });
  var groups = all('[data-group]');
  // A value may show in the worklist and in the details: it counts once.
  function count(shownOnly) {
    var values = {};
    var lines = 0;
    rows.forEach(function (row) {
      if (shownOnly && row.hidden) return;
      var value = row.getAttribute('data-value');
      if (value === null) lines += 1; else values[value] = true;
    });
    return { values: Object.keys(values).length, lines: lines };
  }
  var total = count(false);
  function apply() {
    var words = box.value.toLowerCase().split(/\s+/).filter(function (w) { return w !== ''; });
    rows.forEach(function (row, i) {
      row.hidden = !words.every(function (w) { return keys[i].indexOf(w) !== -1; });
    });
    groups.forEach(function (group) {
      group.hidden = words.length > 0 && group.querySelector('tr[data-key]:not([hidden])') === null;
    });
    var now = count(true);
    shownValues.textContent = now.values + ' of ' + total.values + ' values';
    shownLines.textContent = ', ' + now.lines + ' of ' + total.lines + ' lines';
  }
  // Following a link to a row the filter hides shows everything again.
  window.addEventListener('hashchange', function () {
    var target = null;
    try {
      target = document.getElementById(decodeURIComponent(window.location.hash.slice(1)));
    } catch (notEncoded) {
      return;  // an address typed by hand: nothing of ours to show
    }
    if (target && target.closest('[hidden]')) {
      box.value = '';
      apply();
      target.scrollIntoView();
    }
  });
  box.addEventListener('input', apply);
  bar.hidden = false;
  apply();

  // The ticks, kept per return: a new review of the same file with the same
  // values finds them again.
  var list = document.getElementById('worklist');
  var ticks = all('input[data-tick]', list);
  var clear = document.getElementById('clear-ticks');
  var left = document.getElementById('left');
  var storeKey = 'lximport-review-ticks:' + JSON.stringify([list.getAttribute('data-path'),
    list.getAttribute('data-size'), list.getAttribute('data-sources')]);
  function load() {
    try {
      var saved = JSON.parse(window.localStorage.getItem(storeKey) || '[]');
      return Array.isArray(saved) ? saved : [];
    } catch (unavailable) {
      return [];
    }
  }
  function save() {
    var done = ticks.filter(function (tick) { return tick.checked; })
      .map(function (tick) { return tick.getAttribute('data-tick'); });
    try {
      if (done.length > 0) window.localStorage.setItem(storeKey, JSON.stringify(done));
      else window.localStorage.removeItem(storeKey);
    } catch (unavailable) {
      // Storage refused: the ticks last as long as the page.
    }
  }
  function recount() {
    var open = 0;
    ticks.forEach(function (tick) {
      tick.closest('tr').classList.toggle('done', tick.checked);
      if (!tick.checked) open += 1;
    });
    all('[data-work]', list).forEach(function (form) {
      form.querySelector('.left').textContent =
        all('input[data-tick]', form).filter(function (tick) { return !tick.checked; }).length;
    });
    left.textContent = open;
    clear.disabled = open === ticks.length;
  }
  var saved = load();
  ticks.forEach(function (tick) {
    tick.checked = saved.indexOf(tick.getAttribute('data-tick')) !== -1;
    tick.addEventListener('change', function () { save(); recount(); });
  });
  // Clearing asks first, and what it cleared can be put back until the page
  // is left.
  var ask = document.getElementById('clear-ask');
  var question = document.getElementById('clear-question');
  var done = document.getElementById('clear-done');
  var said = document.getElementById('clear-said');
  var undo = document.getElementById('clear-undo');
  var cleared = [];
  function tickedKeys() {
    return ticks.filter(function (tick) { return tick.checked; })
      .map(function (tick) { return tick.getAttribute('data-tick'); });
  }
  function ticksWord(n) { return n + (n === 1 ? ' tick' : ' ticks'); }
  clear.addEventListener('click', function () {
    var n = tickedKeys().length;
    if (n === 0) return;
    question.textContent = 'Clear all ' + ticksWord(n) + ' of this return?';
    done.hidden = true;
    ask.hidden = false;
    clear.hidden = true;
    document.getElementById('clear-no').focus();
  });
  document.getElementById('clear-no').addEventListener('click', function () {
    ask.hidden = true;
    clear.hidden = false;
    clear.focus();
  });
  document.getElementById('clear-yes').addEventListener('click', function () {
    cleared = tickedKeys();
    ticks.forEach(function (tick) { tick.checked = false; });
    save();
    recount();
    ask.hidden = true;
    clear.hidden = false;
    said.textContent = ticksWord(cleared.length) + ' cleared.';
    done.hidden = false;
    undo.focus();
  });
  undo.addEventListener('click', function () {
    ticks.forEach(function (tick) {
      if (cleared.indexOf(tick.getAttribute('data-tick')) !== -1) tick.checked = true;
    });
    cleared = [];
    save();
    recount();
    done.hidden = true;
    clear.focus();
  });
  var kept = document.getElementById('ticks-kept');
  if (kept) {
    kept.hidden = false;
    document.getElementById('ticks-need-script').hidden = true;
  }
  clear.hidden = ticks.length === 0;
  recount();
})();
)js";

// The base64 text of the digest, in the form a content security policy takes. The browser hashes
// the script element's text exactly as it stands in the page, so a changed space, an edited
// comment or the line break right after the opening of the raw string gives another digest. On a
// mismatch the page still shows its tables, but whatever the script does is gone: the filter bar
// is not revealed, ticks are neither restored nor saved, and the count of values left no longer
// follows the boxes.
inline constexpr char kReviewScriptHash[] = "sha256-fZuIe+y1uvNkU2Nh7PrbLohDcGEQYdBXxDw/c4iMjl8=";

}  // namespace lx::cli
