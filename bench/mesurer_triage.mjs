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

const RUNS = Number(process.env.RUNS || 21);
const mediane = (v) => { const t = [...v].sort((a, b) => a - b); return t[Math.floor(t.length / 2)]; };

// A reproducible mix of what the contest server lists: stated and unstated amounts, social
// networks, on-site events, organiser pages, dates, and some prizes listed by two sites.
function listeConcours(n) {
  let graine = 42;
  const hasard = (k) => { graine = (graine * 1103515245 + 12345) % 2147483648; return graine % k; };
  const marques = ['Samsung', 'Décathlon', 'Fnac', 'Leroy Merlin', 'Sephora', 'Lego', 'Nintendo', 'Ikea'];
  const lots = [
    (m) => `Un smartphone ${m} d'une valeur de ${300 + hasard(900)} €`,
    (m) => `Un séjour de 3 nuits pour deux personnes offert par ${m}`,
    (m) => `Une console de jeux et deux manettes ${m}`,
    (m) => `Un bon d'achat ${m} de ${10 * (1 + hasard(30))} euros`,
    (m) => `2 places pour le festival de musique, à retirer sur place à ${['Lyon', 'Nantes', 'Lille', 'Bordeaux'][hasard(4)]}`,
    (m) => `Un coffret de soins et un parfum ${m}`,
    (m) => `Un robot cuiseur multifonction ${m} (valeur 1 199 €)`,
    (m) => `Un vélo électrique ${m}`,
    (m) => `Un lot de livres et de jeux de société ${m}`,
    (m) => `Une carte cadeau ${m}`,
  ];
  const titres = [
    (m) => `Grand jeu ${m} : tentez votre chance`,
    (m) => `Concours Instagram ${m} : likez et commentez`,
    (m) => `Jeu concours Facebook ${m}`,
    (m) => `${m} fête ses 20 ans`,
    (m) => `Places pour le concert de ${m} à Paris`,
  ];
  const liste = [];
  for (let i = 0; i < n; i++) {
    const m = marques[hasard(marques.length)];
    const copie = i > 20 && hasard(7) === 0;
    const modele = copie ? liste[hasard(liste.length)] : null;
    // A word of its own per prize ("serieab"...), so that only the copies share a signature.
    const serie = 'serie' + String.fromCharCode(97 + (i % 26), 97 + Math.floor(i / 26) % 26);
    const lot = modele ? modele.lot : lots[hasard(lots.length)](m) + `, ${serie}`;
    const jour = 1 + hasard(28);
    const mois = 1 + hasard(12);
    liste.push({
      id: 100000 + i,
      titre: titres[hasard(titres.length)](m),
      lot,
      principe: `Remplissez le formulaire sur le site de ${m} et répondez à la question. Tirage au sort parmi les bonnes réponses.`,
      conditions: 'Jeu gratuit sans obligation d\'achat, réservé aux personnes majeures résidant en France.',
      url_finale: hasard(2) ? `https://www.${m.toLowerCase().replace(/[^a-z]/g, '')}.example/jeu/${i}` : '',
      participation_url: `https://annuaire${hasard(3)}.example/concours/${i}-${m.toLowerCase().replace(/[^a-z]/g, '')}`,
      date_fin: hasard(10) ? `${jour}/${mois}/2099` : '',
      date_ajout: `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/2026`,
    });
  }
  return liste;
}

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
