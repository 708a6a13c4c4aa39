// The review page's one script: the filter box and the ticks. It reads
// nothing but the rows' data attributes, the filter box and the tick boxes,
// and writes only hidden flags, classes, counts and the ticks kept in the
// browser's storage: no markup is ever built from the page's data. The page
// allows it by its hash, which the build computes.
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
