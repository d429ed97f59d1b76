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
  var taps = 0;
  var best = 0;
  var running = false;
  var counter = el('p', {class: 'big', text: '0'});
  var info = el('p', {class: 'muted', text: 'Ten seconds. Go as fast as you can.'});
  var pad = el('button', {text: 'TAP', onclick: function () {
    if (!running) return;
    taps += 1;
    counter.textContent = String(taps);
  }});
  var start = el('button', {class: 'secondary', text: 'Start', onclick: begin});
  pad.disabled = true;

  function begin() {
    taps = 0;
    running = true;
    counter.textContent = '0';
    pad.disabled = false;
    start.disabled = true;
    setTimeout(finish, 10000);
  }
  function finish() {
    running = false;
    pad.disabled = true;
    start.disabled = false;
    info.textContent = taps + ' taps (best ' + Math.max(best, taps) + ')';
    if (taps > best) {
      best = taps;
      call(bridge.storage.local.set('best', String(best)));
      toast('New record: ' + best + ' taps');
    }
    call(bridge.room.message({memberId: me, payload: JSON.stringify({taps: taps})}));
  }

  root.appendChild(el('h1', {text: 'Tap Race'}));
  root.appendChild(el('div', {class: 'card'}, [counter, info]));
  root.appendChild(el('div', {class: 'row'}, [pad, start]));
  enterRoom();
  call(bridge.storage.local.get('best'), null).then(function (value) {
    best = parseInt(value, 10) || 0;
  });
})();
