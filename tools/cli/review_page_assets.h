// The fixed parts of the review page: its style and its one script. The page
// allows only this script to run, by its SHA-256 (kReviewScriptHash); after
// changing the script, put the new hash here (the review page test prints
// it), or the browser refuses to run the script.
#pragma once

namespace lx::cli {

inline constexpr char kReviewStyle[] = R"css(
[hidden] { display: none !important; }
body { font: 14px/1.45 system-ui, sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
h2 { font-size: 1.2em; margin: 1.6em 0 .5em; border-bottom: 1px solid #999; }
h3 { font-size: 1em; margin: 1.1em 0 .3em; }
p { margin: .3em 0; }
table { border-collapse: collapse; margin: .2em 0 1em; }
th, td { border: 1px solid #bbb; padding: .15em .5em; text-align: left; vertical-align: top;
         unicode-bidi: isolate; }
th { background: #eee; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
.text { white-space: pre-wrap; font-family: monospace; }
.text::before, .text::after { content: '"'; color: #777; }
.ctl { font: .75em monospace; border: 1px solid #888; border-radius: 3px; padding: 0 .2em; color: #555; }
.note { color: #444; }
.failed { border: 2px solid #b00; background: #fee; padding: .4em .6em; }
.warn { border: 2px solid #b60; background: #fff4e0; padding: .4em .6em; }
.totals { display: flex; flex-wrap: wrap; gap: .4em 1.5em; list-style: none; padding: 0; }
.totals .count { font-weight: bold; font-size: 1.2em; }
.status { font-family: monospace; }
.st-notRead .status { color: #a00; font-weight: bold; }
.st-written .status { color: #060; }
.badge { font-size: .8em; border: 1px solid currentColor; border-radius: 3px; padding: 0 .3em;
         white-space: nowrap; }
.badge.other { color: #8a4b00; font-weight: bold; background: #ffe58a; }
tr.other-instance td { background: #fff2b3; }
tr.other-instance td:first-child { border-left: 4px solid #c80; }
tr:target td, section:target > h3 { background: #dbeaff; }
#filter-bar { position: sticky; top: 0; background: #fff; padding: .5em 0; border-bottom: 1px solid #ccc; }
#filter { width: 22em; font: inherit; }
@media print {
  #filter-bar { display: none !important; }
  body { margin: 0; font-size: 9pt; }
  a { color: inherit; text-decoration: none; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
  h2, h3 { break-after: avoid; }
  tr:target td { background: none; }
}
)css";

// Reads nothing but the rows' data-key attributes and the filter box, and
// writes only the hidden flags and one count: no markup is ever built from
// the page's data.
inline constexpr char kReviewScript[] = R"js(
(function () {
  'use strict';
  var bar = document.getElementById('filter-bar');
  var box = document.getElementById('filter');
  var shown = document.getElementById('shown');
  var rows = Array.prototype.slice.call(document.querySelectorAll('tr[data-key]'));
  var keys = rows.map(function (row) { return String(row.getAttribute('data-key')).toLowerCase(); });
  var groups = Array.prototype.slice.call(document.querySelectorAll('[data-group]'));
  function apply() {
    var words = box.value.toLowerCase().split(/\s+/).filter(function (w) { return w !== ''; });
    var count = 0;
    rows.forEach(function (row, i) {
      var match = words.every(function (w) { return keys[i].indexOf(w) !== -1; });
      row.hidden = !match;
      if (match) count += 1;
    });
    groups.forEach(function (group) {
      group.hidden = words.length > 0 && group.querySelector('tr[data-key]:not([hidden])') === null;
    });
    shown.textContent = count + ' of ' + rows.length + ' rows shown';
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
})();
)js";

inline constexpr char kReviewScriptHash[] = "sha256-zloBcUpcI6I1k8E7v0aPCHgEHBcaHUao+P7oWFOJYC8=";

}  // namespace lx::cli
