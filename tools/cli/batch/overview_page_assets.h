// The fixed parts of the migration overview: its style and its one script.
// The page allows only this script to run, by its SHA-256
// (kOverviewScriptHash); after changing the script, put the new hash here
// (the overview test prints it), or the browser refuses to run the script.
#pragma once

namespace lx::cli {

// Gives the overview page its look, and holds the states that its script switches. The script
// hides rows, and shows the controls, through the hidden attribute, so that rule needs !important:
// without it the display: flex on #controls would win and show them regardless. The sort arrows
// are drawn from aria-sort, which the script sets on one header at a time. On a narrow screen the
// header row is clipped rather than removed, so screen readers can still reach it, and each cell
// prints its own data-label instead. In print, table-header-group repeats the headers on every
// sheet.
inline constexpr char kOverviewStyle[] = R"css(
[hidden] { display: none !important; }
body { font: 15px/1.45 system-ui, sans-serif; margin: 1.5em; color: #111; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
h2 { font-size: 1.2em; margin: 1.6em 0 .5em; border-bottom: 1px solid #767676; }
p { margin: .3em 0; }
.kicker { text-transform: uppercase; letter-spacing: .08em; font-size: .8em; color: #444; margin: 0; }
.note { color: #444; }
.totals { display: flex; flex-wrap: wrap; gap: .3em 1.5em; list-style: none; padding: 0; }
.totals .count { font-weight: bold; font-size: 1.2em; }
table { border-collapse: collapse; margin: .2em 0 1em; width: 100%; }
th, td { border: 1px solid #bbb; padding: .2em .5em; text-align: left; vertical-align: top;
         unicode-bidi: isolate; overflow-wrap: anywhere; }
th { background: #eee; overflow-wrap: normal; word-break: normal; hyphens: manual; }
.unfinished { color: #b00; }
.lead { font-size: 1.15em; font-weight: bold; }
td.num { text-align: right; font-variant-numeric: tabular-nums; }
td:last-child { white-space: nowrap; }
.path { font-family: monospace; }
tr.st-failed td:first-child, tr.st-crashed td:first-child, tr.st-timedOut td:first-child {
  border-left: 4px solid #b00; }
tr.st-partial td:first-child { border-left: 4px solid #b60; }
th button { font: inherit; font-weight: bold; background: none; border: 0; padding: 0; cursor: pointer;
            text-decoration: underline; color: inherit; }
th[aria-sort="ascending"] button::after { content: " \25B2"; }
th[aria-sort="descending"] button::after { content: " \25BC"; }
#controls { display: flex; flex-wrap: wrap; gap: .4em .8em; align-items: center; margin: .3em 0 .6em; }
#controls select, #controls input { font: inherit; max-width: 100%; }
a { color: #0645ad; }
a:focus, button:focus, select:focus, input:focus { outline: 2px solid #0645ad; outline-offset: 1px; }
@media (max-width: 640px) {
  body { margin: .8em; }
  table.stack thead { position: absolute; width: 1px; height: 1px; overflow: hidden; clip: rect(0 0 0 0); }
  table.stack, table.stack tbody, table.stack tr, table.stack td { display: block; width: auto; }
  table.stack tr { border: 1px solid #bbb; margin: 0 0 .6em; }
  table.stack td { border: 0; border-bottom: 1px solid #ddd; text-align: left; }
  table.stack td::before { content: attr(data-label) ": "; font-weight: bold; font-family: system-ui, sans-serif; }
}
@media print {
  #controls { display: none !important; }
  body { margin: 0; font-size: 9pt; }
  a { color: inherit; text-decoration: none; }
  tr { break-inside: avoid; }
  thead { display: table-header-group; }
  h2 { break-after: avoid; }
}
)css";

// Reads nothing but the rows' data attributes and the two controls, and
// writes only the rows' order and hidden flags, the headers' sort marks and
// one count: no markup is ever built from the page's data.
inline constexpr char kOverviewScript[] = R"js(
(function () {
  'use strict';
  var table = document.getElementById('files');
  var body = table.tBodies[0];
  var rows = Array.prototype.slice.call(body.rows);
  var show = document.getElementById('show');
  var find = document.getElementById('find');
  var shown = document.getElementById('shown');
  // "Jose" finds "José", "NINO" finds "Niño".
  function folded(text) {
    return String(text).normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
  }
  function apply() {
    var status = show.value;
    var words = folded(find.value).split(/\s+/).filter(function (w) { return w !== ''; });
    var count = 0;
    rows.forEach(function (row) {
      var path = folded(row.getAttribute('data-path'));
      var match = (status === '' || (status === 'person' ? row.getAttribute('data-person') === '1'
                                                         : row.getAttribute('data-status') === status)) &&
                  words.every(function (w) { return path.indexOf(w) !== -1; });
      row.hidden = !match;
      if (match) count += 1;
    });
    shown.textContent = count + ' of ' + rows.length + ' files shown';
  }
  function key(row, by) {
    var value = row.getAttribute('data-' + by);
    return by === 'notcarried' ? Number(value) : String(value);
  }
  Array.prototype.forEach.call(table.tHead.rows[0].cells, function (cell) {
    var by = cell.getAttribute('data-sort');
    if (!by) return;
    var button = document.createElement('button');
    button.type = 'button';
    button.textContent = cell.textContent;
    cell.textContent = '';
    cell.appendChild(button);
    cell.setAttribute('aria-sort', 'none');
    button.addEventListener('click', function () {
      var descending = cell.getAttribute('aria-sort') === 'ascending';
      Array.prototype.forEach.call(table.tHead.rows[0].cells, function (other) {
        if (other.hasAttribute('aria-sort')) other.setAttribute('aria-sort', 'none');
      });
      cell.setAttribute('aria-sort', descending ? 'descending' : 'ascending');
      rows.sort(function (a, b) {
        var x = key(a, by);
        var y = key(b, by);
        var order = x < y ? -1 : x > y ? 1 : 0;
        return descending ? -order : order;
      });
      rows.forEach(function (row) { body.appendChild(row); });
    });
  });
  show.addEventListener('change', apply);
  find.addEventListener('input', apply);
  document.getElementById('controls').hidden = false;
  apply();
})();
)js";

// The digest covers every byte between the script tags, so the newlines just inside the raw
// literal count, and so do the script's comments and spaces: a reworded comment there needs a new
// hash as much as changed code does. After the sha256- prefix come 44 base64 characters, the 32
// bytes of the digest with one = of padding. When the browser refuses the script, the line that
// unhides the controls does not run either, and the column headers stay plain text, since their
// sort buttons are made by the script and are not in the markup.
inline constexpr char kOverviewScriptHash[] = "sha256-14/f4qHG/CVM5JMwkr1+JopxSaOmg5Km2+es683+Mq4=";

}  // namespace lx::cli
