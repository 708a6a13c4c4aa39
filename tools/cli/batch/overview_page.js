// The migration overview's one script: sorting, the status choice and the
// path search. It reads nothing but the rows' data attributes and the two
// controls, and writes only the rows' order and hidden flags, the headers'
// sort marks and one count: no markup is ever built from the page's data.
// The page allows it by its hash, which the build computes.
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
