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
  // The room the app was opened into (a game invitation), else a new one;
  // messages and polls then go to the current room, from this player.
  var me = 'player-' + Math.random().toString(36).slice(2, 10);
  var cursor = '0';
  function enterRoom() {
    return call(bridge.room.join({memberId: me}), null).then(function (joined) {
      return joined || call(bridge.room.create({memberId: me}), {});
    });
  }
  // Messages of the other players since the last poll, each once even when
  // two polls overlap.
  var seen = {};
  function newMessages(result) {
    if (result && typeof result.nextCursor === 'string') cursor = result.nextCursor;
    return ((result && result.messages) || []).filter(function (message) {
      var key = message.messageId || message.id ||
        (message.seq !== undefined ? 'seq-' + message.seq : '');
      if (key && seen[key]) return false;
      if (key) seen[key] = true;
      return (message.senderId || message.memberId) !== me;
    });
  }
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
    call(bridge.room.message({memberId: me, payload: JSON.stringify({cell: index, on: lit[index]})}));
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
    call(bridge.room.poll({cursor: cursor}), {}).then(function (result) {
      newMessages(result).forEach(function (message) {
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
  enterRoom();
})();
