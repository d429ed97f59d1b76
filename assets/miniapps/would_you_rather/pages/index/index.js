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

  var questions = [
    ['have a pet dragon', 'have a pet unicorn'],
    ['be able to fly', 'be able to breathe underwater'],
    ['live in a treehouse', 'live in a castle'],
    ['only eat pizza', 'only eat ice cream'],
    ['talk to animals', 'speak every language']
  ];
  var index = 0;
  var tally = {};
  var question = el('p', {class: 'big', text: ''});
  var result = el('p', {class: 'muted', text: ''});
  var left = el('button', {onclick: function () { vote(0); }});
  var right = el('button', {onclick: function () { vote(1); }});

  function show() {
    var pair = questions[index % questions.length];
    question.textContent = 'Would you rather…';
    left.textContent = pair[0];
    right.textContent = pair[1];
    var counts = tally[index % questions.length] || [0, 0];
    result.textContent = counts[0] + ' vs ' + counts[1];
  }
  function vote(side) {
    var key = index % questions.length;
    var counts = tally[key] || [0, 0];
    counts[side] += 1;
    tally[key] = counts;
    call(bridge.storage.local.set('tally', JSON.stringify(tally)));
    toast('You chose to ' + questions[key][side]);
    index += 1;
    show();
  }

  root.appendChild(el('h1', {text: 'Would You Rather'}));
  root.appendChild(el('div', {class: 'card'}, [question, el('div', {class: 'row'}, [left, right]), result]));
  call(bridge.storage.local.get('tally'), null).then(function (value) {
    try { tally = JSON.parse(value) || {}; } catch (error) { tally = {}; }
    show();
  });
  show();
})();
