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

  var names = [];
  var input = el('input', {placeholder: 'Add a name', maxlength: '40'});
  var list = el('ul', {});
  var winner = el('p', {class: 'big', text: '?'});

  function save() { call(bridge.storage.local.set('names', JSON.stringify(names))); }
  function render() {
    list.textContent = '';
    names.forEach(function (name, index) {
      list.appendChild(el('li', {}, [
        el('span', {text: name + ' '}),
        el('button', {class: 'secondary', text: 'Remove', onclick: function () {
          names.splice(index, 1);
          save();
          render();
        }})
      ]));
    });
  }
  function add() {
    var name = input.value.trim();
    if (!name) return;
    names.push(name);
    input.value = '';
    save();
    render();
  }
  function draw() {
    if (names.length === 0) {
      toast('Add a name first');
      return;
    }
    var spins = 12;
    var spin = setInterval(function () {
      winner.textContent = names[Math.floor(Math.random() * names.length)];
      spins -= 1;
      if (spins === 0) {
        clearInterval(spin);
        toast('The winner is ' + winner.textContent);
      }
    }, 80);
  }

  input.addEventListener('keydown', function (event) { if (event.key === 'Enter') add(); });
  root.appendChild(el('h1', {text: 'Lucky Draw'}));
  root.appendChild(el('div', {class: 'card'}, [winner, el('button', {text: 'Draw', onclick: draw})]));
  root.appendChild(el('div', {class: 'row'}, [input, el('button', {text: 'Add', onclick: add})]));
  root.appendChild(list);
  call(bridge.storage.local.get('names'), null).then(function (value) {
    try { names = JSON.parse(value) || []; } catch (error) { names = []; }
    render();
  });
})();
