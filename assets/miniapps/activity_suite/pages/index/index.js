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

  var activities = [
    {kind: 'Draw', words: ['lighthouse', 'snowman', 'bicycle', 'volcano']},
    {kind: 'Act', words: ['brushing teeth', 'walking a dog', 'surfing', 'baking bread']},
    {kind: 'Describe', words: ['holiday', 'library', 'rainbow', 'picnic']}
  ];
  var roomId = 'activity-suite-room';
  var round = 0;
  var card = el('p', {class: 'big', text: 'Open a room to start'});
  var log = el('ul', {});
  var status = el('p', {class: 'muted', text: ''});

  function addLine(text) { log.insertBefore(el('li', {text: text}), log.firstChild); }
  function openRoom(create) {
    var open = create ? bridge.room.create({roomId: roomId}) : bridge.room.join({roomId: roomId});
    call(open, {}).then(function (result) {
      roomId = (result && result.roomId) || roomId;
      status.textContent = 'Room ' + roomId;
      toast(create ? 'Room created' : 'Joined the room');
    });
  }
  function nextRound() {
    var activity = activities[round % activities.length];
    var word = activity.words[Math.floor(Math.random() * activity.words.length)];
    round += 1;
    card.textContent = activity.kind + ': ' + word;
    call(bridge.room.message({roomId: roomId, payload: JSON.stringify({round: round, kind: activity.kind})}));
    addLine('Round ' + round + ' · ' + activity.kind);
  }
  function poll() {
    call(bridge.room.poll({roomId: roomId}), {}).then(function (result) {
      var messages = (result && result.messages) || [];
      status.textContent = 'Room ' + roomId + ' · ' + ((result && result.members) || []).length + ' here';
      messages.forEach(function (message) { addLine('Heard: ' + (message.payload || '')); });
    });
  }

  root.appendChild(el('h1', {text: 'Activity Suite'}));
  root.appendChild(el('div', {class: 'card'}, [card, status]));
  root.appendChild(el('div', {class: 'row'}, [
    el('button', {text: 'Create room', onclick: function () { openRoom(true); }}),
    el('button', {class: 'secondary', text: 'Join room', onclick: function () { openRoom(false); }}),
    el('button', {text: 'Next round', onclick: nextRound}),
    el('button', {class: 'secondary', text: 'Check room', onclick: poll})
  ]));
  root.appendChild(log);
})();
