// Starts the packaged program for a page test, with its data in a temporary folder and a fake
// default browser, and opens Debian's Chromium on it through playwright-core.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';

export const ADRESSE = 'http://127.0.0.1:8765';

async function attendreServeur(delaiMs) {
  const fin = Date.now() + delaiMs;
  while (Date.now() < fin) {
    try {
      const r = await fetch(`${ADRESSE}/api/config`);
      if (r.ok) return;
    } catch {
      // not listening yet
    }
    await new Promise((ok) => setTimeout(ok, 100));
  }
  throw new Error('Ludavia ne répond pas sur ' + ADRESSE);
}

// `envSupplementaire` is added to the program's environment.
export async function demarrer(envSupplementaire = {}) {
  const dossier = mkdtempSync(join(tmpdir(), 'ludavia-pages-'));
  const env = { ...process.env, LOCALAPPDATA: dossier, HOME: dossier,
    PATH: `${process.env.FAUX_NAVIGATEUR}:${process.env.PATH}`,
    LUDAVIA_TRACE_NAVIGATEUR: join(dossier, 'navigateur.txt'), ASAN_OPTIONS: 'detect_leaks=0',
    ...envSupplementaire };
  delete env.DISPLAY;
  delete env.WAYLAND_DISPLAY;
  delete env.APPDATA;
  const programme = spawn(process.env.LUDAVIA_EXE, [], { env, stdio: ['ignore', 'inherit', 'inherit'] });
  await attendreServeur(20000);
  // Without a display it hands its address to the default browser, then waits for Ctrl+C.
  const trace = join(dossier, 'navigateur.txt');
  for (let i = 0; i < 200 && !existsSync(trace); i++) await new Promise((ok) => setTimeout(ok, 50));

  const navigateur = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  // A packaged build keeps its data in the sub-folder "Ludavia" of LOCALAPPDATA.
  const donnees = join(dossier, 'Ludavia');
  return {
    navigateur,
    dossier,
    donnees,
    // config.json of the data folder, as text (members in the file's order).
    texteConfig: () => readFileSync(join(donnees, 'config.json'), 'utf8'),
    lireConfig: () => JSON.parse(readFileSync(join(donnees, 'config.json'), 'utf8')),
    async arreter() {
      await navigateur.close();
      const fin = new Promise((ok) => programme.once('exit', (code) => ok(code)));
      programme.kill('SIGINT');
      const code = await fin;
      rmSync(dossier, { recursive: true, force: true });
      return code;
    },
  };
}
