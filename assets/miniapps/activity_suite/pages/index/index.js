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
  // The room the app was opened into (a game invitation), else a new one;
  // messages and polls then go to the current room, from this player.
  var me = 'player-' + Math.random().toString(36).slice(2, 10);
  var cursor = '0';
  var seen = {};
  var roomId = '';
  var round = 0;
  var card = el('p', {class: 'big', text: 'Open a room to start'});
  var log = el('ul', {});
  var status = el('p', {class: 'muted', text: ''});

  function addLine(text) { log.insertBefore(el('li', {text: text}), log.firstChild); }
  function showRoom(result) {
    roomId = (result && result.roomId) || roomId;
    if (roomId) status.textContent = 'Room ' + roomId;
    return result;
  }
  function openRoom(create) {
    var open = create ? bridge.room.create({memberId: me}) : bridge.room.join({memberId: me});
    call(open, {}).then(function (result) {
      showRoom(result);
      toast(create ? 'Room created' : 'Joined the room');
    });
  }
  function enterRoom() {
    return call(bridge.room.join({memberId: me}), null).then(function (joined) {
      return joined || call(bridge.room.create({memberId: me}), {});
    }).then(showRoom);
  }
  function nextRound() {
    var activity = activities[round % activities.length];
    var word = activity.words[Math.floor(Math.random() * activity.words.length)];
    round += 1;
    card.textContent = activity.kind + ': ' + word;
    call(bridge.room.message({memberId: me, payload: JSON.stringify({round: round, kind: activity.kind})}));
    addLine('Round ' + round + ' · ' + activity.kind);
  }
  function poll() {
    call(bridge.room.poll({cursor: cursor}), {}).then(function (result) {
      if (result && typeof result.nextCursor === 'string') cursor = result.nextCursor;
      showRoom(result);
      // Each message once, even when two polls overlap.
      var messages = ((result && result.messages) || []).filter(function (message) {
        var key = message.messageId || message.id ||
        (message.seq !== undefined ? 'seq-' + message.seq : '');
        if (key && seen[key]) return false;
        if (key) seen[key] = true;
        return (message.senderId || message.memberId) !== me;
      });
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
  enterRoom();
})();
