// Drives the browser workspace pages in the system's headless Chromium.
// Usage: node workspace_pages.mjs <scenario> <page url> [arguments...]
//   smoke <url> <device name> <file>   the page reads the device, speaks both
//                                      languages and asks for the PIN first
//   folder <url> <folder>              uploads every file under the folder
//   pin <url> <file> <wrong> <right>   a wrong PIN closes the page; after a
//                                      reload the right one uploads the file
//   download <url> <password or "">    one click on the download page fetches
//                                      the file (the password through the
//                                      form); prints the downloaded bytes' path
// Prints one JSON line of observations; exits non-zero on a failed check.
import { check, runInBrowser } from './browser_session.mjs';
import { join } from 'node:path';

const [scenario, url, ...rest] = process.argv.slice(2);


async function state(page) {
  return page.evaluate(() => ({
    title: document.title,
    lang: document.documentElement.lang,
    target: document.getElementById('target').textContent,
    connection: document.getElementById('connection').textContent,
    session: document.getElementById('browserSession').textContent,
    upload: document.getElementById('uploadCapabilities').textContent,
    download: document.getElementById('downloadCapabilities').textContent,
    status: document.getElementById('status').textContent,
    statusIsError: document.getElementById('status').classList.contains('error'),
    receipt: document.getElementById('receipt').hidden ? null : document.getElementById('receipt').textContent,
    pinShown: !document.getElementById('pinPanel').hidden,
    disabled: ['chooseFiles', 'chooseFolder', 'pauseUpload', 'resumeUpload', 'cancelUpload']
      .filter((id) => document.getElementById(id).disabled),
    badges: Array.from(document.querySelectorAll('#queue .badge'), (badge) => badge.textContent),
    location: window.location.href,
  }));
}

const allControls = ['chooseFiles', 'chooseFolder', 'pauseUpload', 'resumeUpload', 'cancelUpload'];
const settled = (page) => page.waitForFunction(() => {
  const status = document.getElementById('status').textContent;
  return document.getElementById('chooseFiles').disabled === false || /used|已被使用|locked|锁定/.test(status)
    || document.getElementById('status').classList.contains('error');
}, null, { timeout: 60000 });

async function smoke(page) {
  const [deviceName, file] = rest;
  await page.goto(url + (url.includes('?') ? '&' : '?') + 'lang=en');
  await page.waitForFunction(() => !/Checking/.test(document.getElementById('connection').textContent));
  const english = await state(page);
  check(english.target === 'Sending to ' + deviceName, 'device name shown as text: ' + english.target);
  check(await page.locator('#target *').count() === 0, 'device name made no elements');
  check(english.connection === 'Connected on local network', english.connection);
  check(english.upload === 'queue, resume, pause/resume, cancel, folders', english.upload);
  check(english.download === 'one-time links, range retry, archives', english.download);
  check(english.session.length === 8, 'browser session ' + english.session);
  check(english.pinShown, 'PIN panel shown');
  check(english.status === 'Waiting for a file.', english.status);

  await page.selectOption('#language', 'zh');
  await page.waitForFunction(() => document.title === 'Vantrel 网页上传');
  await page.waitForFunction(() => /已通过局域网连接/.test(document.getElementById('connection').textContent));
  const chinese = await state(page);
  check(chinese.lang === 'zh-CN', chinese.lang);
  check(new URL(chinese.location).searchParams.get('lang') === 'zh', chinese.location);

  await page.setInputFiles('#filePicker', file);
  await page.waitForFunction(() => document.getElementById('status').classList.contains('error'));
  const blankPin = await state(page);
  check(blankPin.status === '请输入 Vantrel 中显示的接收 PIN。', blankPin.status);
  check(blankPin.disabled.join() === 'pauseUpload,resumeUpload,cancelUpload', 'page stays usable: ' + blankPin.disabled);
  return { english, chinese, blankPin };
}

async function folder(page) {
  const [directory] = rest;
  await page.goto(url);
  await page.setInputFiles('#folderPicker', directory);
  await settled(page);
  await page.waitForFunction(() => !document.getElementById('receipt').hidden, null, { timeout: 60000 });
  const end = await state(page);
  check(end.status === 'Batch complete (3 files). This one-time upload link has been used. Ask Vantrel for a new browser upload QR.',
    end.status);
  check(end.disabled.join() === allControls.join(), 'closed: ' + end.disabled);
  check(end.badges.every((badge) => badge === 'Done'), end.badges.join());
  return { end };
}

async function pin(page) {
  const [file, wrong, right] = rest;
  await page.goto(url);
  await page.fill('#pin', wrong);
  await page.setInputFiles('#filePicker', file);
  await page.waitForFunction(() => document.getElementById('status').classList.contains('error'), null, { timeout: 60000 });
  const refused = await state(page);
  check(refused.status === 'That PIN is not correct. Check Vantrel and try again.', refused.status);
  check(refused.disabled.join() === allControls.join(), 'closed: ' + refused.disabled);

  await page.reload();
  await page.fill('#pin', right);
  await page.setInputFiles('#filePicker', file);
  await page.waitForFunction(() => !document.getElementById('receipt').hidden, null, { timeout: 60000 });
  const accepted = await state(page);
  check(accepted.status.startsWith('Transfer complete.'), accepted.status);
  return { refused, accepted };
}

async function download(page) {
  const [password] = rest;
  await page.goto(url);
  const started = page.waitForEvent('download');
  if (password) {
    await page.fill('#password', password);
    await page.click('#download');
  } else {
    await page.click('#download');
  }
  const file = await started;
  const saved = join(userDataDir, 'downloaded');
  await file.saveAs(saved);
  check(!(await page.locator('#receipt').isHidden()), 'receipt shown');
  const receipt = await page.locator('#receipt').textContent();
  check(receipt.startsWith('Download started. This one-time download link is now consumed'), receipt);
  if (!password) check(await page.locator('#download').textContent() === 'Download started', 'button text');
  const { readFileSync } = await import('node:fs');
  const bytes = readFileSync(saved);
  return { suggestedFilename: file.suggestedFilename(), bytes: bytes.toString('base64'), url: file.url() };
}

const scenarios = { smoke, folder, pin, download };
// The browser's profile folder, where downloads are saved.
let userDataDir;
await runInBrowser(scenarios[scenario] && (async (context, profileDir) => {
  userDataDir = profileDir;
  const page = context.pages()[0] || await context.newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(String(error)));
  const observed = await scenarios[scenario](page);
  check(errors.length === 0, 'script errors: ' + errors.join('; '));
  return observed;
}));
