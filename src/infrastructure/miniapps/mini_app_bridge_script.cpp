// The bridge script of the runtime page: defines window.vantrel, sends each
// call through the host's native channel when the page has one, else to the
// runtime server's bridge endpoint, else answers it in the page (preview).
#include "infrastructure/miniapps/mini_app_runtime_file_server.h"

namespace vantrel {

// Gives the same text on each call, and the script picks its transport once, when it runs.
// VantrelBridge or window.__vantrelBridgeEndpoint must therefore be set before it; one set later
// is ignored. A second run in the same page returns at once when __vantrelV1 is true, so the calls
// in `pending` stay reachable and the error listeners are not added twice. A native or HTTP reply
// with ok === true resolves with its result, or {} when it has none, and any other reply rejects
// with the reply itself. The preview resolves with the bare result, so callers see the same shape.
QString MiniAppRuntimeFileServer::bridgeScript()
{
    // A native call enters `pending` before postMessage, so even an answer given during that call
    // finds it; __vantrelBridgeResolve drops the entry before settling, so a second reply with the
    // same id does nothing. report() swallows its own rejection, which would otherwise raise
    // unhandledrejection and be reported again without end. Storage values travel as strings:
    // set(key, 5) reads back as "5". The preview room keeps just the last message: one sent at
    // clock value 1000 has cursor '1000' and sequence 1000, and the next poll returns it alone.
    // The raw string must not contain its own closing delimiter.
    return QStringLiteral(R"JS((function () {
  'use strict';
  if (window.vantrel && window.vantrel.__vantrelV1 === true) return;
  var pending = {};
  var memory = {};
  var channel = (typeof VantrelBridge !== 'undefined' && VantrelBridge &&
    typeof VantrelBridge.postMessage === 'function') ? VantrelBridge : null;
  var endpoint = window.__vantrelBridgeEndpoint;
  var useHttp = !channel && typeof endpoint === 'string' && endpoint !== '' &&
    typeof window.fetch === 'function';

  function invalid() { return { ok: false, status: 'invalidRequest' }; }
  function newId() { return 'vr-' + Date.now() + '-' + Math.random().toString(36).slice(2); }
  function textOf(value) {
    if (value === undefined || value === null) return '';
    try { return String(value); } catch (e) { return ''; }
  }
  function objectOr(value) { return value && typeof value === 'object' ? value : {}; }
  function settle(reply, resolve, reject) {
    if (reply && reply.ok === true) resolve(reply.result || {});
    else reject(reply || invalid());
  }

  function previewGet(key) {
    var value = Object.prototype.hasOwnProperty.call(memory, key) ? memory[key] : null;
    try {
      var stored = window.localStorage.getItem('vantrel-miniapp:' + key);
      if (stored !== null) value = stored;
    } catch (e) {}
    return value;
  }
  function previewSet(key, value) {
    memory[key] = value;
    try { window.localStorage.setItem('vantrel-miniapp:' + key, value); } catch (e) {}
  }
  function previewRemove(key) {
    delete memory[key];
    try { window.localStorage.removeItem('vantrel-miniapp:' + key); } catch (e) {}
  }
  function preview(method, params) {
    var roomId = params.roomId ? textOf(params.roomId) : 'desktop-preview-room';
    switch (method) {
      case 'ui.showToast':
        console.info('[Vantrel mini app]', textOf(params.message));
        return Promise.resolve({});
      case 'ui.setKeepScreenOn':
        return Promise.resolve({ enabled: params.enabled === true, preview: true });
      case 'storage.local.get':
        return Promise.resolve({ value: previewGet(textOf(params.key)), preview: true });
      case 'storage.local.set':
        previewSet(textOf(params.key), textOf(params.value));
        return Promise.resolve({});
      case 'storage.local.remove':
        previewRemove(textOf(params.key));
        return Promise.resolve({});
      case 'room.create':
      case 'room.join':
        return Promise.resolve({ roomId: roomId, preview: true });
      case 'room.message': {
        var now = Date.now();
        var at = new Date(now).toISOString();
        var member = params.memberId ? textOf(params.memberId) : 'local-player';
        var payload = params.payload !== undefined && params.payload !== null ? params.payload
          : params.message !== undefined && params.message !== null ? params.message : '';
        var message = {
          id: roomId + ':' + now, messageId: roomId + ':' + now, cursor: String(now),
          sequence: now, type: 'game.event', roomId: roomId, senderId: member,
          memberId: member, payload: textOf(payload), sentAt: at, receivedAt: at, createdAt: at
        };
        memory['room:last'] = JSON.stringify(message);
        return Promise.resolve({
          queued: true, roomId: roomId, messageId: message.messageId,
          cursor: message.cursor, sequence: message.sequence, preview: true
        });
      }
      case 'room.poll': {
        var last = null;
        try { last = memory['room:last'] ? JSON.parse(memory['room:last']) : null; } catch (e) {}
        return Promise.resolve({
          roomId: roomId, messages: last ? [last] : [],
          nextCursor: last ? last.cursor : '0', nextSince: last ? last.sequence : 0,
          hasMore: false, members: ['local-player'], preview: true
        });
      }
      case 'nearby.discoverPeers':
        return Promise.resolve({ peers: [], preview: true });
      case 'diagnostics.reportError':
        return Promise.resolve({ reported: true, preview: true });
      default:
        return Promise.reject({ ok: false, status: 'unsupported' });
    }
  }

  function send(method, params) {
    var request = { id: newId(), method: method, params: objectOr(params) };
    if (channel) {
      return new Promise(function (resolve, reject) {
        pending[request.id] = { resolve: resolve, reject: reject };
        try {
          channel.postMessage(JSON.stringify(request));
        } catch (e) {
          delete pending[request.id];
          reject(invalid());
        }
      });
    }
    if (useHttp) {
      return window.fetch(endpoint, {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify(request)
      }).then(function (response) {
        if (response.status < 200 || response.status > 299) throw invalid();
        return response.json();
      }).then(function (reply) {
        return new Promise(function (resolve, reject) { settle(reply, resolve, reject); });
      });
    }
    return preview(method, request.params);
  }

  window.__vantrelBridgeResolve = function (id, reply) {
    var entry = pending[id];
    if (!entry) return;
    delete pending[id];
    settle(reply, entry.resolve, entry.reject);
  };

  function field(value, name) {
    try { return value !== undefined && value !== null ? value[name] : undefined; } catch (e) { return undefined; }
  }
  function report(kind, value) {
    var message = field(value, 'message');
    if (message === undefined || message === null) message = field(value, 'reason');
    if (message === undefined || message === null) message = value;
    try {
      send('diagnostics.reportError', {
        kind: textOf(kind).slice(0, 40),
        message: textOf(message).slice(0, 240),
        name: textOf(field(value, 'name')).slice(0, 80)
      }).catch(function () {});
    } catch (e) {}
  }
  window.addEventListener('error', function (event) {
    report('error', event.error !== undefined && event.error !== null ? event.error : event.message);
  });
  window.addEventListener('unhandledrejection', function (event) {
    report('unhandledrejection', event.reason);
  });

  window.vantrel = {
    __vantrelV1: true,
    diagnostics: {
      reportError: function (input) {
        report('manual', input === undefined || input === null ? {} : input);
        return { reported: true };
      }
    },
    ui: {
      showToast: function (input) {
        return send('ui.showToast', typeof input === 'string' ? { message: input } : input);
      },
      setKeepScreenOn: function (enabled) {
        return send('ui.setKeepScreenOn', { enabled: enabled === true });
      }
    },
    storage: {
      local: {
        get: function (key) {
          return send('storage.local.get', { key: key }).then(function (result) { return result.value; });
        },
        set: function (key, value) {
          return send('storage.local.set', { key: key, value: String(value) });
        },
        remove: function (key) { return send('storage.local.remove', { key: key }); }
      }
    },
    room: {
      create: function (params) { return send('room.create', params); },
      join: function (params) { return send('room.join', params); },
      message: function (params) { return send('room.message', params); },
      poll: function (params) { return send('room.poll', params); }
    },
    nearby: {
      discoverPeers: function (params) { return send('nearby.discoverPeers', params); }
    }
  };
})();
)JS");
}

} // namespace vantrel
