(function () {
  'use strict';
  var bridge = window.vantrel;
  var root = document.getElementById('root') || document.body;
  var link = document.createElement('link');
  link.rel = 'stylesheet';
  link.href = 'assets/style.css';
  document.head.appendChild(link);

  function el(tag, attrs, children) {
    var node = document.createElement(tag);
    Object.keys(attrs || {}).forEach(function (key) {
      if (key === 'text') node.textContent = attrs[key];
      else if (key === 'onclick') node.addEventListener('click', attrs[key]);
      else node.setAttribute(key, attrs[key]);
    });
    (children || []).forEach(function (child) { node.appendChild(child); });
    return node;
  }
  // A refused or failed bridge call never stops the game.
  function call(promise, fallback) {
    return Promise.resolve(promise).catch(function () { return fallback; });
  }
  function toast(message) { return call(bridge.ui.showToast(message)); }

  var size = 25;
  var roomId = 'signal-grid-room';
  var lit = {};
  var cells = [];
  var status = el('p', {class: 'muted', text: 'Tap a cell to send a signal'});
  var grid = el('div', {class: 'grid'});

  function paint() {
    cells.forEach(function (cell, index) { cell.className = lit[index] ? 'cell lit' : 'cell'; });
  }
  function toggle(index) {
    lit[index] = !lit[index];
    paint();
    call(bridge.room.message({roomId: roomId, payload: JSON.stringify({cell: index, on: lit[index]})}));
  }
  for (var i = 0; i < size; i += 1) {
    (function (index) {
      var cell = el('button', {class: 'cell', 'aria-label': 'Cell ' + (index + 1),
        onclick: function () { toggle(index); }});
      cells.push(cell);
      grid.appendChild(cell);
    })(i);
  }
  function sync() {
    call(bridge.room.poll({roomId: roomId}), {}).then(function (result) {
      ((result && result.messages) || []).forEach(function (message) {
        try {
          var signal = JSON.parse(message.payload);
          if (signal.cell >= 0 && signal.cell < size) lit[signal.cell] = !!signal.on;
        } catch (error) { /* not a grid signal */ }
      });
      paint();
    });
  }
  function findPlayers() {
    call(bridge.nearby.discoverPeers({}), {}).then(function () {
      status.textContent = 'Looking for nearby players…';
      toast('Looking for nearby players');
    });
  }

  root.appendChild(el('h1', {text: 'Signal Grid'}));
  root.appendChild(el('div', {class: 'card'}, [grid, status]));
  root.appendChild(el('div', {class: 'row'}, [
    el('button', {text: 'Find players', onclick: findPlayers}),
    el('button', {class: 'secondary', text: 'Sync', onclick: sync})
  ]));
  call(bridge.room.join({roomId: roomId}), {});
})();
