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

  var roomId = 'tap-race-room';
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
    call(bridge.room.message({roomId: roomId, payload: JSON.stringify({taps: taps})}));
  }

  root.appendChild(el('h1', {text: 'Tap Race'}));
  root.appendChild(el('div', {class: 'card'}, [counter, info]));
  root.appendChild(el('div', {class: 'row'}, [pad, start]));
  call(bridge.room.create({roomId: roomId}), {}).then(function (result) {
    roomId = (result && result.roomId) || roomId;
  });
  call(bridge.storage.local.get('best'), null).then(function (value) {
    best = parseInt(value, 10) || 0;
  });
})();
