// Drives a mini app's runtime page in the system's headless Chromium.
// Usage: node mini_app_runtime.mjs bridge <apps as JSON: [{"url", "permissions"}]>
//   For each app, in its own page: calls every bridge method its permissions
//   allow (and one they do not)
//   through window.vantrel over HTTP, reloads the page and reads the stored
//   value back, raises an uncaught error for the page's error report, runs
//   the bridge script a second time, and answers a page without any bridge
//   from preview mode.
// Prints one JSON line of observations; exits non-zero on a failed check.
import { check, runInBrowser } from './browser_session.mjs';

const [scenario, appsText] = process.argv.slice(2);

const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

async function settle(page, expression) {
  return page.evaluate(async (source) => {
    try {
      return { resolved: await (0, eval)(source) };
    } catch (error) {
      return { rejected: error };
    }
  }, expression);
}

async function bridgeOne(page, url, permissions) {
  const observed = {};
  await page.goto(url);
  await page.waitForFunction(() => window.vantrel && window.vantrel.__vantrelV1 === true);
  const has = (p) => permissions.includes(p);

  const toast = await settle(page, "window.vantrel.ui.showToast('Bridge probe')");
  if (has('ui.showToast')) check(same(toast.resolved, { displayed: true }), 'toast ' + JSON.stringify(toast));
  else check(toast.rejected && toast.rejected.status === 'denied', 'toast denied ' + JSON.stringify(toast));

  if (has('ui.setKeepScreenOn')) {
    const keep = await settle(page, 'window.vantrel.ui.setKeepScreenOn(true)');
    check(same(keep.resolved, { enabled: true }), 'keep screen on ' + JSON.stringify(keep));
  }
  if (has('nearby.discoverPeers')) {
    const nearby = await settle(page, 'window.vantrel.nearby.discoverPeers()');
    check(same(nearby.resolved, { queued: true }), 'nearby ' + JSON.stringify(nearby));
  }
  const storage = await settle(page, "window.vantrel.storage.local.set('probe', 41 + 1)");
  if (has('storage.local')) {
    check(same(storage.resolved, { key: 'probe' }), 'storage set ' + JSON.stringify(storage));
    const removed = await settle(page,
      "window.vantrel.storage.local.set('gone', 'x').then(() => window.vantrel.storage.local.remove('gone'))" +
      ".then(() => window.vantrel.storage.local.get('gone'))");
    check(removed.resolved === null, 'removed value reads null ' + JSON.stringify(removed));
  } else {
    check(storage.rejected && storage.rejected.status === 'denied' &&
      storage.rejected.errorMessage === 'Mini app permission storage.local is not granted.',
      'storage denied ' + JSON.stringify(storage));
  }
  if (has('room.create') && has('room.join') && has('room.message')) {
    const room = await settle(page, `(async () => {
      const v = window.vantrel;
      const created = await v.room.create({ roomId: 'probe-room', memberId: 'ann' });
      const joined = await v.room.join({ memberId: 'bob' });
      const sent = await v.room.message({ memberId: 'bob', payload: { move: 3 } });
      const polled = await v.room.poll({ cursor: '0' });
      return { created, joined, sent, polled };
    })()`);
    check(room.resolved, 'room calls ' + JSON.stringify(room));
    const { joined, sent, polled } = room.resolved;
    check(same(joined.members, ['ann', 'bob']), 'members ' + JSON.stringify(joined));
    check(sent.messageId === 'probe-room:1', 'message id ' + JSON.stringify(sent));
    check(polled.messages.length === 1 && same(polled.messages[0].payload, { move: 3 }) &&
      polled.messages[0].senderId === 'bob', 'poll ' + JSON.stringify(polled));
    observed.room = polled.nextCursor;
  }
  const unknown = await settle(page, "fetch(window.__vantrelBridgeEndpoint, { method: 'POST', body: " +
    "JSON.stringify({ id: 'u1', method: 'camera.open', params: {} }) }).then((r) => r.json())");
  check(same(unknown.resolved, { id: 'u1', ok: false, status: 'unsupported',
    errorMessage: 'Unsupported mini app bridge method.' }), 'unknown method ' + JSON.stringify(unknown));

  // Errors reach the runtime as reports: one by hand, one uncaught.
  const manual = page.waitForResponse((response) => response.url().endsWith('/__vantrel_bridge') &&
    (response.request().postData() || '').includes('by hand'));
  const answer = await page.evaluate(() => window.vantrel.diagnostics.reportError(new RangeError('by hand')));
  check(same(answer, { reported: true }), 'report answers at once ' + JSON.stringify(answer));
  await manual;
  const reported = page.waitForResponse((response) => response.url().endsWith('/__vantrel_bridge') &&
    (response.request().postData() || '').includes('uncaught probe'));
  await page.evaluate(() => { setTimeout(() => { throw new TypeError('uncaught probe'); }, 0); });
  await reported;

  // The bridge never installs twice.
  const kept = await page.evaluate(() => {
    const first = window.vantrel;
    const script = document.createElement('script');
    script.textContent = document.scripts[1].textContent;
    document.body.appendChild(script);
    return window.vantrel === first;
  });
  check(kept, 'second bridge run replaced window.vantrel');

  // Storage lives in the application, not in the page: a reload finds it.
  await page.reload();
  await page.waitForFunction(() => window.vantrel && window.vantrel.__vantrelV1 === true);
  if (has('storage.local')) {
    const again = await settle(page, "window.vantrel.storage.local.get('probe')");
    check(again.resolved === '42', 'stored value after reload ' + JSON.stringify(again));
    observed.storedAfterReload = again.resolved;
  }

  // Without a channel or endpoint the page answers itself (preview mode).
  const bridgeScript = await page.evaluate(() => document.scripts[1].textContent);
  await page.goto('about:blank');
  await page.addScriptTag({ content: bridgeScript });
  const preview = await settle(page, `(async () => {
    const v = window.vantrel;
    await v.storage.local.set('p', 7);
    const value = await v.storage.local.get('p');
    const sent = await v.room.message({ payload: { n: 1 } });
    const polled = await v.room.poll();
    return { value, sent, polled };
  })()`);
  check(preview.resolved && preview.resolved.value === '7', 'preview storage ' + JSON.stringify(preview));
  check(preview.resolved.sent.preview === true && preview.resolved.sent.roomId === 'desktop-preview-room',
    'preview message ' + JSON.stringify(preview));
  check(preview.resolved.polled.messages.length === 1 &&
    preview.resolved.polled.messages[0].payload === '[object Object]', 'preview poll ' + JSON.stringify(preview));
  return observed;
}

async function bridge(context) {
  const observed = [];
  for (const app of JSON.parse(appsText)) {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (error) => {
      if (!String(error).includes('uncaught probe')) errors.push(String(error));
    });
    try {
      observed.push(await bridgeOne(page, app.url, app.permissions));
    } catch (error) {
      throw new Error(app.url + ': ' + (error && error.message || error));
    }
    check(errors.length === 0, app.url + ' script errors: ' + errors.join('; '));
    await page.close();
  }
  return observed;
}

await runInBrowser({ bridge }[scenario]);
