// Times the triage list as the user gets it, on the packaged program:
//  - GET /api/triage for a list of 1 000 contests (about 480 KB of JSON) served by a local
//    contest server: the whole request, and the download of the same list alone, whose
//    difference is the time spent outside the fetch (parsing, database reads, analysis, answer);
//  - on the triage page in Chromium with those rows: the redraw after a decision click and after
//    a change of sort (script and layout), and the time until every row of a new order is in
//    place, the rows out of view moving after the first paint.
// Medians of RUNS runs (default 21). Needs port 8765 free. Started by bench/mesurer_triage.sh.
import { demarrer, ADRESSE } from '../tests/e2e/programme.mjs';
import { serveurConcours } from '../tests/e2e/serveur_concours.mjs';
import { listeConcours } from './liste_concours.mjs';

const RUNS = Number(process.env.RUNS || 21);
const mediane = (v) => { const t = [...v].sort((a, b) => a - b); return t[Math.floor(t.length / 2)]; };

const serveur = await serveurConcours();
const ludavia = await demarrer();
try {
  const liste = listeConcours(1000);
  serveur.servir(liste);
  const taille = JSON.stringify({ concours: liste }).length;
  await fetch(`${ADRESSE}/api/config`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ serveur: { url: serveur.base, api_key: 'k' }, options: {} }),
  });
  // First list: records the first-seen dates; then a third of the rows get a decision.
  const premiere = await (await fetch(`${ADRESSE}/api/triage`)).json();
  const items = premiere.lignes.filter((_, i) => i % 3 === 0).map((l) => ({ ...l, decision: 'aucune' }));
  await fetch(`${ADRESSE}/api/decisions`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ items }),
  });

  const chrono = async (f) => { const d = performance.now(); await f(); return performance.now() - d; };
  const entiers = [];
  const telechargements = [];
  let lignes = 0;
  for (let i = 0; i < RUNS; i++) {
    // Both timings read the body as bytes, so that neither includes decoding it here.
    let corps;
    entiers.push(await chrono(async () => { corps = await (await fetch(`${ADRESSE}/api/triage`)).arrayBuffer(); }));
    lignes = JSON.parse(new TextDecoder().decode(corps)).lignes.length;
    telechargements.push(await chrono(async () => { await (await fetch(`${serveur.base}/app/concours?cle=k`)).arrayBuffer(); }));
  }

  const page = await ludavia.navigateur.newPage();
  await page.goto(`${ADRESSE}/triage`);
  await page.locator('#chargement').waitFor({ state: 'hidden' });
  const lignesPage = await page.locator('#triBody tr').count();
  // One redraw, measured inside the page: its script, then the layout it leaves. Then the wait
  // until three frames in a row move no row of the table, which gives the time until the last
  // row moved is laid out (the next measure starts from a page at rest).
  const redessin = (action) => page.evaluate(async (action) => {
    const corps = document.getElementById('triBody');
    let bouge = false;
    const mouvements = new MutationObserver(() => { bouge = true; });
    mouvements.observe(corps, { childList: true });
    const debut = performance.now();
    if (action === 'clic') {
      const boutons = corps.querySelectorAll('button[data-decision]');
      boutons[Math.floor(Math.random() * boutons.length)].click();
    } else {
      const mode = document.getElementById('triMode');
      mode.value = action;
      mode.dispatchEvent(new Event('change'));
    }
    const script = performance.now();
    void document.body.offsetHeight;
    const affiche = performance.now();
    mouvements.takeRecords();
    let complet = affiche;
    for (let calmes = 0; calmes < 3;) {
      await new Promise((ok) => requestAnimationFrame(() => setTimeout(ok, 0)));
      if (mouvements.takeRecords().length || bouge) {
        void document.body.offsetHeight;
        complet = performance.now();
        bouge = false;
        calmes = 0;
      } else {
        calmes++;
      }
    }
    mouvements.disconnect();
    return { total: affiche - debut, script: script - debut, layout: affiche - script, complet: complet - debut };
  }, action);
  const clics = [];
  const tris = [];
  const modes = ['import', 'cloture', 'scrape', 'valeur'];
  for (let i = 0; i < RUNS; i++) {
    clics.push(await redessin('clic'));
    tris.push(await redessin(modes[i % modes.length]));
  }

  const f = (v) => v.toFixed(1);
  console.log(`contest list: ${liste.length} contests, ${(taille / 1024).toFixed(0)} KiB of JSON; ${lignes} rows in the answer`);
  console.log(`GET /api/triage, whole request (ms), median: ${f(mediane(entiers))}  [min ${f(Math.min(...entiers))}, max ${f(Math.max(...entiers))}]`);
  console.log(`download of the list alone (ms), median: ${f(mediane(telechargements))}`);
  console.log(`outside the fetch (ms), median difference: ${f(mediane(entiers) - mediane(telechargements))}`);
  const champ = (mesures, cle) => mesures.map((m) => m[cle]);
  const redessins = (mesures) => {
    const totaux = champ(mesures, 'total');
    return `median: ${f(mediane(totaux))}  [max ${f(Math.max(...totaux))}]  (medians: script ` +
      `${f(mediane(champ(mesures, 'script')))}, layout ${f(mediane(champ(mesures, 'layout')))})`;
  };
  const complets = champ(tris, 'complet');
  console.log(`triage page with ${lignesPage} rows: redraw after a decision click (ms), ${redessins(clics)}`);
  console.log(`triage page: redraw after a change of sort (ms), ${redessins(tris)}; ` +
    `every row in place after, median: ${f(mediane(complets))}  [max ${f(Math.max(...complets))}]`);
} finally {
  await ludavia.arreter();
  await serveur.fermer();
}
