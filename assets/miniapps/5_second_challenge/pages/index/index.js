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

  var prompts = ['three fruits', 'three animals that swim', 'three things in a kitchen',
    'three colours of the rainbow', 'three board games', 'three things that fly',
    'three sports with a ball', 'three musical instruments'];
  var streak = 0;
  var best = 0;
  var timer = null;
  var prompt = el('p', {class: 'big', text: 'Ready?'});
  var clock = el('p', {class: 'big', text: '5'});
  var score = el('p', {class: 'muted', text: ''});
  var start = el('button', {text: 'Start', onclick: begin});
  var done = el('button', {text: 'Done!', onclick: function () { finish(true); }});
  var fail = el('button', {class: 'secondary', text: 'Missed', onclick: function () { finish(false); }});
  done.disabled = fail.disabled = true;

  function showScore() { score.textContent = 'Streak ' + streak + ' · best ' + best; }
  function begin() {
    var seconds = 5;
    prompt.textContent = 'Name ' + prompts[Math.floor(Math.random() * prompts.length)];
    clock.textContent = String(seconds);
    start.disabled = true;
    done.disabled = fail.disabled = false;
    call(bridge.ui.setKeepScreenOn(true));
    timer = setInterval(function () {
      seconds -= 1;
      clock.textContent = String(seconds);
      if (seconds <= 0) finish(false);
    }, 1000);
  }
  function finish(made) {
    clearInterval(timer);
    start.disabled = false;
    done.disabled = fail.disabled = true;
    call(bridge.ui.setKeepScreenOn(false));
    streak = made ? streak + 1 : 0;
    if (streak > best) {
      best = streak;
      call(bridge.storage.local.set('best', String(best)));
      toast('New best streak: ' + best);
    }
    clock.textContent = made ? '✓' : '✗';
    showScore();
  }

  root.appendChild(el('h1', {text: 'Five Second Challenge'}));
  root.appendChild(el('div', {class: 'card'}, [prompt, clock, score]));
  root.appendChild(el('div', {class: 'row'}, [start, done, fail]));
  call(bridge.storage.local.get('best'), null).then(function (value) {
    best = parseInt(value, 10) || 0;
    showScore();
  });
})();
