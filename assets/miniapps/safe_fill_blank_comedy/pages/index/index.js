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

  var prompts = ['The best snack for a space trip is ____.',
    'My pet goldfish secretly wants to be a ____.',
    'The school play was ruined by a runaway ____.',
    'Grandma\'s new hobby is competitive ____.',
    'The robot\'s favourite song is about ____.'];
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
  var prompt = el('p', {class: 'big', text: prompts[0]});
  var answer = el('input', {placeholder: 'Your answer', maxlength: '60'});
  var answers = el('ul', {});

  function nextPrompt() {
    prompt.textContent = prompts[Math.floor(Math.random() * prompts.length)];
    answers.textContent = '';
  }
  function submit() {
    var text = answer.value.trim();
    if (!text) return;
    answer.value = '';
    answers.appendChild(el('li', {text: prompt.textContent.replace('____', text)}));
    call(bridge.room.message({memberId: me, payload: text})).then(function () {
      toast('Answer sent');
    });
  }
  function refresh() {
    call(bridge.room.poll({cursor: cursor}), {}).then(function (result) {
      newMessages(result).forEach(function (message) {
        answers.appendChild(el('li', {text: prompt.textContent.replace('____', message.payload || '…')}));
      });
    });
  }

  root.appendChild(el('h1', {text: 'Fill the Blank'}));
  root.appendChild(el('div', {class: 'card'}, [prompt]));
  root.appendChild(el('div', {class: 'row'}, [answer, el('button', {text: 'Send', onclick: submit})]));
  root.appendChild(el('div', {class: 'row'}, [
    el('button', {class: 'secondary', text: 'New prompt', onclick: nextPrompt}),
    el('button', {class: 'secondary', text: 'Show answers', onclick: refresh})
  ]));
  root.appendChild(answers);
  enterRoom();
})();
