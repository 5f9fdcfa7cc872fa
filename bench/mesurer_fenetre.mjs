// Times and weighs the program with its window, as a user's machine runs it: the program
// started under Xvfb with an empty data folder of its own, its window driven through the
// window's measuring mode (LUDAVIA_MESURE_FENETRE: the window reports when it is first drawn
// and when a page has drawn its content, and loads the addresses written to its input).
//  - time from start to the window drawn, and to the main page drawn with its data;
//  - proportional set size (smaps_rollup) of the program and of every process it started
//    (WebKit's web and network processes...), at rest on the main page, then after one, five,
//    ten (and every tenth of ALLERS) round trips to the triage page over 1 000 contests;
//  - the time from asking for the triage page to its rows drawn.
// Medians of RUNS runs (default 5). Needs port 8765 free. Started by bench/mesurer_fenetre.sh.
import { spawn } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { serveurConcours } from '../tests/e2e/serveur_concours.mjs';
import { listeConcours } from './liste_concours.mjs';

const EXE = process.env.LUDAVIA_EXE;
const RUNS = Number(process.env.RUNS || 5);
// Each weighing waits this long after the last page was drawn, so that what the engine frees
// on its own timers (collection, caches) is freed.
const REPOS_MS = Number(process.env.REPOS_MS || 5000);
// ALLERS round trips to the triage page (at least and by default 10); a weighing after the
// first, the fifth and every tenth.
const ALLERS = Math.max(10, Number(process.env.ALLERS || 10));
const PESEES = [1, 5, ...Array.from({ length: Math.floor(ALLERS / 10) }, (_, i) => 10 * (i + 1))];
// How long each visit of the triage page lasts after its first rows are drawn (default 0: left
// at once, while its other rows are still being drawn).
const SEJOUR_MS = Number(process.env.SEJOUR_MS || 0);
const ADRESSE = 'http://127.0.0.1:8765';
const DELAI_MS = 60000;

const mediane = (v) => { const t = [...v].sort((a, b) => a - b); return t[Math.floor(t.length / 2)]; };
const pause = (ms) => new Promise((ok) => setTimeout(ok, ms));
const maintenant = () => performance.timeOrigin + performance.now();

async function ecranVirtuel() {
  const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1000x24', '-nolisten', 'tcp'],
    { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const numero = await new Promise((ok, echec) => {
    let lu = '';
    xvfb.stdio[3].on('data', (d) => { lu += d; if (lu.includes('\n')) ok(lu.trim()); });
    xvfb.on('exit', () => echec(new Error('Xvfb stopped before giving its display')));
  });
  return { nom: `:${numero}`, arreter: () => xvfb.kill() };
}

// Every process started by `racine`, itself included.
function descendants(racine) {
  const parents = new Map();
  for (const nom of readdirSync('/proc')) {
    if (!/^\d+$/.test(nom)) continue;
    try {
      const stat = readFileSync(`/proc/${nom}/stat`, 'utf8');
      parents.set(Number(nom), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* ended meanwhile */ }
  }
  const trouves = [racine];
  for (let i = 0; i < trouves.length; i++) {
    for (const [pid, parent] of parents) if (parent === trouves[i]) trouves.push(pid);
  }
  return trouves;
}

// Proportional set size in KiB of each process started by `racine`, by process name; and of
// each process, its name, PSS, private dirty memory and resident size.
function peser(racine) {
  const parNom = {};
  const processus = [];
  let total = 0;
  for (const pid of descendants(racine)) {
    try {
      const nom = readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
      const resume = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
      const pss = Number(/^Pss:\s+(\d+)/m.exec(resume)[1]);
      const prive = Number(/^Private_Dirty:\s+(\d+)/m.exec(resume)[1]);
      const rss = Number(/^Rss:\s+(\d+)/m.exec(resume)[1]);
      parNom[nom] = (parNom[nom] || 0) + pss;
      processus.push({ nom, pss, prive, rss });
      total += pss;
    } catch { /* ended meanwhile */ }
  }
  return { total, parNom, processus };
}

// The window's reports, in order, and a way to wait for the next one that matches.
function suivreRapports(flux) {
  const rapports = [];
  let reveil = () => {};
  createInterface({ input: flux }).on('line', (ligne) => {
    const m = /^ludavia-mesure (\S+) (\d+) ?(.*)$/.exec(ligne);
    if (!m) return;
    rapports.push({ quoi: m[1], quand: Number(m[2]) / 1000, detail: m[3] });
    reveil();
  });
  let lus = 0;
  return async (quoi, detail) => {
    const limite = Date.now() + DELAI_MS;
    for (;;) {
      while (lus < rapports.length) {
        const r = rapports[lus++];
        if (r.quoi === quoi && (detail === undefined || r.detail === detail)) return r.quand;
      }
      if (Date.now() > limite) throw new Error(`no « ${quoi} ${detail ?? ''} » report from the window`);
      await Promise.race([new Promise((ok) => { reveil = ok; }), pause(1000)]);
    }
  };
}

async function portLibre() {
  for (let i = 0; i < 200; i++) {
    try { await fetch(`${ADRESSE}/api/config`); } catch { return; }
    await pause(50);
  }
  throw new Error('port 8765 still answers');
}

// A user's folder for all the runs: what the system's libraries keep there on a first start
// (font and media plugin caches...) is made by a first run that is not counted, as a user's
// machine has it after the first day. Each run has a new data folder of its own.
function dossierUtilisateur() {
  const maison = mkdtempSync(join(tmpdir(), 'ludavia-fenetre-'));
  const bin = join(maison, 'bin');
  mkdirSync(bin);
  // The default browser is never wanted here: a stand-in that does nothing.
  writeFileSync(join(bin, 'xdg-open'), '#!/bin/sh\nexit 0\n');
  chmodSync(join(bin, 'xdg-open'), 0o755);
  return maison;
}

async function unTour(ecran, serveur, maison) {
  const dossier = mkdtempSync(join(tmpdir(), 'ludavia-donnees-'));
  const env = {
    ...process.env, DISPLAY: ecran.nom, LUDAVIA_MESURE_FENETRE: '1',
    PATH: `${join(maison, 'bin')}:${process.env.PATH}`, LOCALAPPDATA: dossier, HOME: maison,
    XDG_DATA_HOME: join(maison, '.local/share'), XDG_CACHE_HOME: join(maison, '.cache'),
    XDG_CONFIG_HOME: join(maison, '.config'),
  };
  delete env.WAYLAND_DISPLAY;
  const debut = maintenant();
  const programme = spawn(EXE, [], { env, stdio: ['pipe', 'ignore', 'pipe'] });
  const fini = new Promise((ok) => programme.on('exit', ok));
  const attendre = suivreRapports(programme.stderr);
  const aller = (chemin) => programme.stdin.write(`${ADRESSE}${chemin}\n`);
  const mesure = { pesees: {}, triage: [] };
  try {
    mesure.fenetre = (await attendre('fenetre')) - debut;
    mesure.peinte = (await attendre('page', `${ADRESSE}/`)) - debut;
    await fetch(`${ADRESSE}/api/config`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ serveur: { url: serveur.base, api_key: 'k' }, options: {} }),
    });
    await pause(REPOS_MS);
    mesure.pesees[0] = peser(programme.pid);
    for (let i = 1; i <= ALLERS; i++) {
      const demande = maintenant();
      aller('/triage');
      mesure.triage.push((await attendre('page', `${ADRESSE}/triage`)) - demande);
      await pause(SEJOUR_MS);
      aller('/');
      await attendre('page', `${ADRESSE}/`);
      if (PESEES.includes(i)) {
        await pause(REPOS_MS);
        mesure.pesees[i] = peser(programme.pid);
      }
    }
  } finally {
    const restants = descendants(programme.pid);
    programme.kill('SIGTERM');
    await Promise.race([fini, pause(5000)]);
    for (const pid of restants) { try { process.kill(pid, 'SIGKILL'); } catch { /* gone */ } }
    await portLibre();
    rmSync(dossier, { recursive: true, force: true });
  }
  return mesure;
}

if (!EXE) throw new Error('LUDAVIA_EXE: the program to measure');
const ecran = await ecranVirtuel();
const serveur = await serveurConcours();
serveur.servir(listeConcours(1000));
const maison = dossierUtilisateur();
const tours = [];
try {
  const premier = await unTour(ecran, serveur, maison);
  process.stderr.write(`first run, not counted: main page drawn after ${premier.peinte.toFixed(0)} ms\n`);
  for (let i = 0; i < RUNS; i++) {
    tours.push(await unTour(ecran, serveur, maison));
    process.stderr.write(`run ${i + 1}/${RUNS}\n`);
  }
} finally {
  await serveur.fermer();
  ecran.arreter();
  rmSync(maison, { recursive: true, force: true });
}

// Every run's figures, each process's PSS, private dirty and resident sizes among them, in the
// file DETAIL names.
if (process.env.DETAIL) writeFileSync(process.env.DETAIL, JSON.stringify(tours, null, 1));
const f = (v) => v.toFixed(0);
const mo = (ko) => (ko / 1024).toFixed(1);
const ligne = (titre, valeurs, unite = (v) => f(v)) =>
  console.log(`${titre}, median: ${unite(mediane(valeurs))}  [${valeurs.map(unite).join(' ')}]`);
console.log(`runs: ${RUNS}, weighed ${REPOS_MS} ms after the last page was drawn, ` +
  `each visit of the triage page left ${SEJOUR_MS} ms after its first rows were drawn`);
ligne('start to window drawn (ms)', tours.map((t) => t.fenetre));
ligne('start to main page drawn (ms)', tours.map((t) => t.peinte));
ligne('triage page of 1 000 contests, asked to drawn, first visit (ms)', tours.map((t) => t.triage[0]));
ligne('triage page, asked to drawn, later visits (ms)', tours.map((t) => mediane(t.triage.slice(1))));
for (const n of [0, ...PESEES]) {
  const titre = n ? `after ${n} round trip${n > 1 ? 's' : ''} to the triage page` : 'at rest on the main page';
  ligne(`whole program, ${titre} (MiB PSS)`, tours.map((t) => t.pesees[n].total), mo);
  const noms = [...new Set(tours.flatMap((t) => Object.keys(t.pesees[n].parNom)))].sort();
  console.log('    ' + noms.map((nom) => `${nom} ${mo(mediane(tours.map((t) => t.pesees[n].parNom[nom] || 0)))}`).join(', '));
}
ligne('growth from the fifth to the tenth round trip (MiB PSS)',
  tours.map((t) => t.pesees[10].total - t.pesees[5].total), mo);
if (ALLERS >= 20) {
  ligne(`growth from the tenth to the ${PESEES.at(-1)}th round trip (MiB PSS)`,
    tours.map((t) => t.pesees[PESEES.at(-1)].total - t.pesees[10].total), mo);
}
