// The triage page on a list of 1 000 contests: how long the first rows take to show, and how
// long a decision, a filter change and a search keystroke take to reach the screen. The figures
// are printed; what each action did is checked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { demarrer, ADRESSE } from './programme.mjs';
import { serveurConcours, concours } from './serveur_concours.mjs';

let ludavia;
let serveur;
let page;

before(async () => {
  ludavia = await demarrer();
  serveur = await serveurConcours();
});
after(async () => {
  await page?.context().close();
  await serveur.fermer();
  assert.equal(await ludavia.arreter(), 0);
});

const N = 1000;
const LOTS = ['Un téléviseur de 899 €', 'Un bon d’achat de 50 €', 'Un week-end à Biarritz', 'Une console de jeux',
  'Un vélo électrique de 1 500 €', 'Un mug', 'Un robot pâtissier de 320 €', 'Des places de cinéma'];
const date = (jours) => {
  const d = new Date(Date.UTC(2099, 0, 1 + jours));
  return `${d.getUTCDate()}/${d.getUTCMonth() + 1}/2099`;
};
// A word of its own in each prize, made of letters only: otherwise the same prize listed twice
// would be one contest.
const mot = (i) => [17576, 676, 26, 1].map((p) => String.fromCharCode(97 + Math.floor(i / p) % 26)).join('');
const LISTE = Array.from({ length: N }, (_, i) => concours(20000 + i,
  `Grand jeu n° ${i} : tentez votre chance${i % 7 ? '' : ' sur Facebook'}`, `${LOTS[i % LOTS.length]}, modèle ${mot(i)}`, {
    url_finale: i % 3 ? `https://organisateur${i % 40}.example/jeu/${i}` : '',
    date_fin: i % 5 ? date((i * 37) % 300) : '',
    date_ajout: date((i * 11) % 200),
    reponses: i % 9 ? '' : `Réponse : ${i}`,
  }));

// Medians and worst of the samples, rounded to a tenth of a millisecond.
function resume(nom, mesures) {
  const tries = mesures.toSorted((a, b) => a - b);
  const mediane = tries[Math.floor(tries.length / 2)];
  const texte = `${nom} : médiane ${mediane.toFixed(1)} ms, pire ${tries.at(-1).toFixed(1)} ms sur ${tries.length}`;
  console.log(texte);
  return texte;
}

// The time from the next `type` event on `selecteur` (its own time stamp) to the end of the
// frame that shows its effect (a frame, then a task after it), for the event that `action`
// causes. The listener is in place before the action starts; no event within 10 s fails.
async function mesurer(type, selecteur, action) {
  await page.evaluate(([type, selecteur]) => {
    window.mesure = new Promise((ok, echec) => {
      const delai = setTimeout(() => echec(new Error(`pas d'événement ${type} sur ${selecteur}`)), 10_000);
      document.querySelector(selecteur).addEventListener(type, (evenement) => {
        const debut = evenement.timeStamp;
        requestAnimationFrame(() => setTimeout(() => { clearTimeout(delai); ok(performance.now() - debut); }, 0));
      }, { once: true, capture: true });
    });
  }, [type, selecteur]);
  await action();
  return page.evaluate(() => window.mesure);
}

// The rows shown, once the table has all of them in place.
const lignesAffichees = async () => {
  await page.locator('#triBody:not([aria-busy])').waitFor({ state: 'attached', timeout: 10_000 });
  return page.locator('#triBody tr:not([hidden])').count();
};

// A new tab with the welcome guide already seen. On the triage page, the end of the first
// frame painted with rows (the frame in which they are first seen, then a task after it) is
// told on the console, from the start of the navigation and from the arrival of the list. The
// page is watched from the inside only, so that no test tool works in it while it loads.
async function nouvelOnglet() {
  page = await (await ludavia.navigateur.newContext({ viewport: { width: 1220, height: 840 } })).newPage();
  await page.addInitScript(() => {
    localStorage.setItem('ludavia_onboarded', '1');
    if (location.pathname !== '/triage') return;
    const guetter = () => {
      if (!document.querySelector('#triBody tr')) {
        requestAnimationFrame(guetter);
        return;
      }
      setTimeout(() => {
        const fin = performance.now();
        const liste = performance.getEntriesByType('resource').find((r) => r.name.endsWith('/api/triage'));
        console.log('premières lignes ' + JSON.stringify([fin, fin - liste.responseEnd]));
      }, 0);
    };
    requestAnimationFrame(guetter);
  });
}

// The two times of the first rows that `aller` brings.
async function premieresLignes(aller) {
  const message = page.waitForEvent('console', {
    predicate: (m) => m.text().startsWith('premières lignes '), timeout: 30_000,
  });
  await aller();
  return JSON.parse((await message).text().slice('premières lignes '.length));
}

test(`1 000 concours : premières lignes, décision, filtre et recherche`, async () => {
  await fetch(`${ADRESSE}/api/config`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ serveur: { url: serveur.base, api_key: 'k' }, options: {} }),
  });
  serveur.servir(LISTE);
  // As a user gets there: from the main page's link, in the tab that showed the main page.
  const parLeLien = [];
  await nouvelOnglet();
  for (let essai = 0; essai < 7; essai++) {
    await page.goto(ADRESSE + '/', { waitUntil: 'networkidle' });
    parLeLien.push(await premieresLignes(() => page.getByRole('link', { name: '📦 Choix des lots →' }).click()));
  }
  // In a new tab opened on the triage page: a new page process, whose fonts are all still to
  // be found.
  const nouveaux = [];
  for (let essai = 0; essai < 5; essai++) {
    await page.context().close();
    await nouvelOnglet();
    nouveaux.push(await premieresLignes(() => page.goto(`${ADRESSE}/triage`, { waitUntil: 'commit' })));
  }
  await page.locator('#triBody:not([aria-busy])').waitFor({ state: 'attached', timeout: 30_000 });
  assert.equal(await page.locator('#triBody tr').count(), N);
  resume('premières lignes par le lien de l’accueil, depuis l’arrivée de la liste', parLeLien.map((m) => m[1]));
  resume('premières lignes par le lien de l’accueil, depuis le début de la navigation', parLeLien.map((m) => m[0]));
  resume('premières lignes dans un nouvel onglet, depuis l’arrivée de la liste', nouveaux.map((m) => m[1]));
  resume('premières lignes dans un nouvel onglet, depuis le début de la navigation', nouveaux.map((m) => m[0]));

  // Decisions: a real click on rows spread over the list, each one counted at once.
  const decisions = [];
  for (const rang of [0, 3, 250, 500, 998]) {
    const ligne = page.locator('#triBody tr').nth(rang);
    await ligne.scrollIntoViewIfNeeded();
    decisions.push(await mesurer('click', '#triBody',
      () => ligne.getByRole('button', { name: '🚫 Non merci' }).click()));
  }
  assert.match(await page.locator('#triStats [data-filtre="ecartes"]').innerText(), /^5 écartés$/);
  await page.evaluate(() => window.scrollTo(0, 0));

  // Filters: each chip in turn, and back to the whole list.
  const filtres = [];
  const attendus = { a_decider: N - 5, ecartes: 5, '': N };
  for (let tour = 0; tour < 3; tour++) {
    for (const [cle, nombre] of Object.entries(attendus)) {
      filtres.push(await mesurer('click', '#triStats',
        () => page.locator(`#triStats [data-filtre="${cle}"]`).click()));
      assert.equal(await lignesAffichees(), nombre, cle);
    }
  }

  // Search: typed one key at a time; each key narrows the rows shown.
  const frappes = [];
  const champ = page.locator('#triRecherche');
  for (const texte of ['velo', 'week end']) {
    await champ.fill('');
    await champ.focus();
    for (const touche of texte) {
      frappes.push(await mesurer('keydown', '#triRecherche',
        () => page.keyboard.press(touche === ' ' ? 'Space' : touche)));
    }
    assert.equal(await champ.inputValue(), texte);
    assert.equal(await lignesAffichees(), N / LOTS.length, texte);
  }

  resume('décision (clic)', decisions);
  resume('changement de filtre (clic sur une pastille)', filtres);
  resume('frappe dans la recherche', frappes);
});
