// What the browser scenario scripts share: the system Chromium launched
// headless in a fresh profile, the checks, and the one JSON line of result.
import { chromium } from 'playwright-core';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export function check(condition, message) {
  if (!condition) throw new Error('check failed: ' + message);
}

// Runs `scenario(context, profileDir)` in a new browser and prints {"ok", "observed"} or
// {"ok": false, "error"}; exits non-zero on a failure.
export async function runInBrowser(scenario) {
  const executablePath = process.env.VANTREL_CHROMIUM || '/usr/bin/chromium';
  const userDataDir = mkdtempSync(join(tmpdir(), 'vantrel-chromium-'));
  let context;
  let exitCode = 0;
  try {
    check(scenario, 'unknown scenario');
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath,
      headless: true,
      args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    const observed = await scenario(context, userDataDir);
    console.log(JSON.stringify({ ok: true, observed }));
  } catch (error) {
    console.log(JSON.stringify({ ok: false, error: String(error && error.stack || error) }));
    exitCode = 1;
  } finally {
    if (context) await context.close();
    rmSync(userDataDir, { recursive: true, force: true });
  }
  process.exit(exitCode);
}
