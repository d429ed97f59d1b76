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

  var deck = ['penguin', 'astronaut', 'pizza', 'kangaroo', 'detective', 'rollercoaster',
    'dragon', 'umbrella', 'magician', 'robot', 'pirate', 'snowball'];
  var left = 0;
  var correct = 0;
  var timer = null;
  var word = el('p', {class: 'big', text: 'Hold me up!'});
  var clock = el('p', {class: 'muted', text: '60 seconds a round'});
  var got = el('button', {text: 'Got it', onclick: function () { correct += 1; draw(); }});
  var skip = el('button', {class: 'secondary', text: 'Skip', onclick: draw});
  var start = el('button', {text: 'Start round', onclick: begin});
  got.disabled = skip.disabled = true;

  function draw() { word.textContent = deck[Math.floor(Math.random() * deck.length)]; }
  function begin() {
    left = 60;
    correct = 0;
    start.disabled = true;
    got.disabled = skip.disabled = false;
    call(bridge.ui.setKeepScreenOn(true));
    draw();
    timer = setInterval(function () {
      left -= 1;
      clock.textContent = left + ' s · ' + correct + ' correct';
      if (left <= 0) end();
    }, 1000);
  }
  function end() {
    clearInterval(timer);
    start.disabled = false;
    got.disabled = skip.disabled = true;
    call(bridge.ui.setKeepScreenOn(false));
    word.textContent = correct + ' correct!';
    toast('Round over: ' + correct + ' correct');
    call(bridge.storage.local.set('lastScore', String(correct)));
  }

  root.appendChild(el('h1', {text: 'Heads Up Charades'}));
  root.appendChild(el('div', {class: 'card'}, [word, clock]));
  root.appendChild(el('div', {class: 'row'}, [start, got, skip]));
  call(bridge.storage.local.get('lastScore'), null).then(function (value) {
    if (value) clock.textContent = 'Last round: ' + value + ' correct';
  });
})();
