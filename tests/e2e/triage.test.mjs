import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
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
  await serveur.fermer();
  assert.equal(await ludavia.arreter(), 0);
});

async function configurer(url = serveur.base, options = {}, serveurCfg = { api_key: 'k' }) {
  const r = await fetch(`${ADRESSE}/api/config`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ serveur: { url, ...serveurCfg }, options }),
  });
  assert.equal(r.status, 200);
}

// Waits until the table holds every row of the last load or order.
const attendreTableau = () => page.locator('#triBody:not([aria-busy])').waitFor({ state: 'attached' });

// Opens the triage page on `liste` and waits until its first load is shown. `avant` prepares
// the page before it loads.
async function ouvrir(liste, options = {}, avant = async () => {}) {
  await configurer(serveur.base, options);
  serveur.servir(liste);
  await page?.close();
  page = await ludavia.navigateur.newPage();
  await avant(page);
  await page.goto(`${ADRESSE}/triage`);
  await page.locator('#chargement').waitFor({ state: 'hidden' });
  await attendreTableau();
  return page;
}

// Stores a decision as a click of the page would.
async function stocker(c, decision) {
  const r = await fetch(`${ADRESSE}/api/decision`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ id: c.id, participation_url: c.participation_url, titre: c.titre, lot: c.lot, decision }),
  });
  assert.equal(r.status, 200);
}

const lignesTableau = () => page.locator('#triBody tr');
// The row whose title is exactly `titre`.
const exactement = (texte) => new RegExp(`^${texte.replace(/[.*+?^${}()|[\]\\]/g, '\\$&')}$`);
const ligne = (titre) => lignesTableau().filter({ has: page.locator('.titre', { hasText: exactement(titre) }) });
// Their text, not their rendered text: a row far out of view is not laid out.
const titres = () => page.locator('#triBody tr .titre').allTextContents();
const titresAffiches = () => page.locator('#triBody tr:not([hidden]) .titre').allTextContents();
const compteurs = () => page.locator('#triStats .compteur').allInnerTexts();
const bandeau = () => page.locator('#texteSuggestions').innerText();
const apiTriage = async () => (await (await fetch(`${ADRESSE}/api/triage`)).json()).lignes;
const attendreToast = (texte) => page.waitForFunction((texte) => {
  const toast = document.getElementById('toast');
  return toast.classList.contains('visible') && toast.textContent === texte;
}, texte);
// The row that has the focus, by its title.
const ligneFocus = () => page.evaluate(() =>
  document.activeElement?.closest('#triBody tr')?.querySelector('.titre').textContent ?? null);
// "rgb(r, g, b)" as numbers.
const rvb = (couleur) => couleur.match(/\d+/g).slice(0, 3).map(Number);

test('la page a ses textes, et le tableau montre valeurs, lieu et puces', async () => {
  await ouvrir([
    concours(101, 'Un mug à gagner', 'Un mug'),
    concours(102, 'Grand jeu', 'Un séjour d’une valeur de 1500 €', { url_finale: 'https://organisateur.example/jeu' }),
    concours(103, 'Places pour le concert à Saint-Étienne', ''),
    concours(104, 'Likez notre page Facebook', 'Une console de jeux'),
  ]);
  assert.equal(await page.title(), 'Mes Concours — Choix des lots');
  assert.equal(await page.locator('h1').innerText(), '📦 Choix des lots');
  assert.equal(await page.getByRole('link', { name: "← Retour à l'accueil" }).getAttribute('href'), '/');
  const aides = await page.locator('p.aide').allTextContents();
  assert.deepEqual(aides, [
    'Clavier : ↑ ↓ changer de ligne · R retenir · N non merci · / rechercher',
    "« 🔄 Récupérer les nouveaux jeux » actualise la liste. Si rien n'apparaît, réessayez un peu plus tard : de nouveaux concours sont ajoutés régulièrement.",
    "✅ Retenu : le concours s'ouvrira dans Chrome quand vous cliquerez « 🌐 Ouvrir dans Chrome » sur l'accueil\u00a0•\u00a0🚫 Non merci : il ne vous sera plus proposé. Chaque choix est enregistré aussitôt.",
    '✅ Retenu en pointillé : suggestion de Ludavia, à valider\u00a0•\u00a0✅ Retenu 🚫 Non merci pleins : décisions enregistrées' +
      '\u00a0•\u00a0Un « ~ » signale une valeur estimée (lot sans montant indiqué)\u00a0•\u00a0Un titre ouvre la page du concours dans Chrome, sans la compter comme ouverte.',
  ]);
  assert.deepEqual(await page.locator('#triMode option').allTextContents(),
    ['💰 Plus gros lots', '🆕 Importés récemment', '⏰ Clôture la plus proche', "🕒 Date d'ajout serveur"]);
  assert.equal(await page.locator('#triMode').inputValue(), 'valeur');
  assert.deepEqual(await page.locator('thead th').allInnerTexts(), ['CONCOURS', 'LOT', 'VALEUR', 'CLÔTURE', 'DÉCISION']);
  assert.ok(await page.locator('#erreurServeur').isHidden());
  assert.ok(await page.locator('#avertissementCle').isHidden());
  assert.ok(await page.locator('#triVide').isHidden());
  // No priority threshold, every address launchable: no marker, no warning.
  assert.equal(await page.locator('#triBody .prioritaire, #triBody .sans-adresse').count(), 0);

  const cellules = await lignesTableau().evaluateAll((trs) => trs.map((tr) => [
    tr.querySelector('.titre').innerText, tr.querySelector('.meta').innerText.replace(/\s+/g, ' '),
    tr.cells[1].innerText, tr.cells[2].textContent, tr.cells[3].innerText,
  ]));
  assert.deepEqual(cellules, [
    ['Grand jeu', '🌐 Site web', 'Un séjour d’une valeur de 1500 €', '1\u202f500\u00a0€', '—'],
    ['Likez notre page Facebook', '📱 Réseau social', 'Une console de jeux', '~450\u00a0€', '—'],
    ['Un mug à gagner', '❔ Inconnu', 'Un mug', '~30\u00a0€', '—'],
    ['Places pour le concert à Saint-Étienne', '❔ Inconnu 📍 Saint-Étienne (Auvergne-Rhône-Alpes)', '—', '~30\u00a0€', '—'],
  ]);
  // The empty prize is an italic dash; the suggestion shows its reason, also as a tooltip.
  assert.equal(await lignesTableau().nth(3).locator('td.lot .vide').innerText(), '—');
  assert.equal(await lignesTableau().nth(0).locator('.raison').innerText(), 'suggéré : lot intéressant (≥ 50€)');
  assert.equal(await lignesTableau().nth(0).locator('.suggere').getAttribute('title'), 'lot intéressant (≥ 50€)');
  assert.deepEqual(await compteurs(), ['4 concours', '4 à décider', '0 retenu', '0 écarté']);
  assert.equal(await bandeau(), '💡 4 suggestions à valider');
});

test('un choix met à jour la ligne et les compteurs, et il est enregistré', async () => {
  await ouvrir([concours(201, 'Jeu A', '900 €'), concours(202, 'Jeu B', '300 €'), concours(203, 'Jeu C', '100 €')]);
  const ligneB = lignesTableau().nth(1);
  assert.equal(await ligneB.locator('.suggere').count(), 1);
  await ligneB.getByRole('button', { name: '🚫 Non merci' }).click();

  await attendreToast('Décision enregistrée');
  assert.deepEqual(await titres(), ['Jeu A', 'Jeu B', 'Jeu C']);
  const apres = lignesTableau().nth(1);
  assert.equal(await apres.locator('.suggere').count(), 0);
  assert.equal(await apres.locator('.raison').innerText(), '');
  assert.deepEqual(await apres.locator('button.dec.choisie').allInnerTexts(), ['🚫 Non merci']);
  assert.deepEqual(await apres.locator('button.dec').evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-pressed'))),
    ['false', 'true']);
  assert.deepEqual(await compteurs(), ['3 concours', '2 à décider', '0 retenu', '1 écarté']);
  assert.equal(await bandeau(), '💡 2 suggestions à valider');

  const stockee = (await apiTriage()).find((l) => l.id === 202);
  assert.equal(stockee.decision, 'aucune');
  assert.equal(stockee.auto, false);
  assert.equal(stockee.raison, '');
});

test('« valider toutes » envoie chaque ligne affichée, puis montre le nombre de décisions', async () => {
  const liste = Array.from({ length: 12 }, (_, i) =>
    concours(300 + i, `Jeu ${i}`, i % 3 ? `${(i + 1) * 10} €` : 'Un mug', {
      url_finale: i === 5 ? 'https://www.exclu.example/jeu' : '',
    }));
  await configurer(serveur.base, { sites_exclus: ['exclu.example'] });
  serveur.servir(liste);
  await page?.close();
  page = await ludavia.navigateur.newPage();
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/decisions')) envois.push(r.postDataJSON()); });
  await page.goto(`${ADRESSE}/triage`);
  await page.locator('#chargement').waitFor({ state: 'hidden' });

  assert.equal(await bandeau(), '💡 12 suggestions à valider');
  await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).click();
  await attendreToast('12 décisions enregistrées');
  assert.equal(envois.length, 1);
  assert.equal(envois[0].items.length, 12);
  assert.deepEqual(Object.keys(envois[0].items[0]), ['id', 'participation_url', 'titre', 'lot', 'decision']);
  // In display order, each with its decision.
  assert.deepEqual(envois[0].items.map((i) => i.titre), await titres());
  assert.equal(envois[0].items.find((i) => i.id === 305).decision, 'aucune');
  assert.equal(await page.locator('#triBody .suggere').count(), 0);
  assert.ok(await page.locator('#bandeauSuggestions').isHidden());
  assert.deepEqual(await compteurs(), ['12 concours', '0 à décider', '11 retenus', '1 écarté']);

  const stockees = await apiTriage();
  assert.equal(stockees.length, 12);
  assert.ok(stockees.every((l) => l.auto === false));
  assert.equal(stockees.find((l) => l.id === 305).decision, 'aucune');
});

test('sans ligne, la page le dit et rien ne peut être validé ni décidé', async () => {
  await ouvrir([]);
  const envois = [];
  page.on('request', (r) => { if (r.method() === 'POST') envois.push(r.url()); });
  assert.ok(await page.locator('#triVide').isVisible());
  assert.equal(await page.locator('#triVide').innerText(), "Rien à trier pour l'instant.");
  assert.deepEqual(await compteurs(), []);
  assert.ok(await page.locator('#bandeauSuggestions').isHidden());
  assert.ok(await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).isHidden());
  assert.ok(await page.locator('#triAucun').isHidden());
  for (const touche of ['ArrowDown', 'r', 'n']) await page.keyboard.press(touche);
  await page.waitForTimeout(300);
  assert.deepEqual(envois, []);
  assert.ok(await page.locator('#toast.visible').count() === 0);
});

test('les modes de tri ordonnent les lignes comme annoncé, et la colonne « Clôture » montre les dates', async () => {
  await ouvrir([
    concours(401, 'Sans date', '900 €'),
    concours(402, 'Douze mars', '500 €', { date_fin: '12/03/2099', date_ajout: '01/02/2099' }),
    concours(403, 'Cinq mars', '100 €', { date_fin: ' 5/3/2099 ', date_ajout: '9/2/2099' }),
    concours(404, 'Douze mars aussi, plus gros', '700 €', { date_fin: '12/03/2099', date_ajout: 'hier' }),
    concours(405, 'Un an plus tôt', '50 €', { date_fin: '31/12/2098', date_ajout: '15/01/2099' }),
  ]);
  const trier = async (mode) => { await page.selectOption('#triMode', mode); return titres(); };
  assert.deepEqual(await titres(), ['Sans date', 'Douze mars aussi, plus gros', 'Douze mars', 'Cinq mars', 'Un an plus tôt']);
  assert.deepEqual(await trier('cloture'),
    ['Un an plus tôt', 'Cinq mars', 'Douze mars aussi, plus gros', 'Douze mars', 'Sans date']);
  assert.deepEqual(await page.locator('#triBody td.cloture').allInnerTexts(),
    ['31/12/2098', '05/03/2099', '12/03/2099', '12/03/2099', '—']);
  assert.equal(await page.locator('th[aria-sort]').innerText(), 'CLÔTURE');
  assert.equal(await page.locator('th[aria-sort]').getAttribute('aria-sort'), 'ascending');
  assert.deepEqual(await trier('scrape'),
    ['Cinq mars', 'Douze mars', 'Un an plus tôt', 'Douze mars aussi, plus gros', 'Sans date']);
  // All were first seen by the same list, so "import" keeps the order of the previous display.
  await trier('valeur');
  assert.equal(await page.locator('th[aria-sort]').innerText(), 'VALEUR');
  const dates = new Set((await apiTriage()).filter((l) => l.id > 400 && l.id < 406).map((l) => l.date_import));
  assert.equal(dates.size, 1);
  assert.deepEqual(await trier('import'),
    ['Sans date', 'Douze mars aussi, plus gros', 'Douze mars', 'Cinq mars', 'Un an plus tôt']);
});

test('sur une longue liste, les lignes en vue s’affichent d’abord, les autres ensuite, et un nouvel ordre range d’abord les lignes en vue', async () => {
  // More rows than the window shows; value, closing date and date added each give an order of
  // their own (37, 53 and 71 are prime to N, so every key is different).
  const N = 160;
  const date = (jours, annee) => {
    const d = new Date(Date.UTC(annee, 0, 1 + jours));
    return `${d.getUTCDate()}/${d.getUTCMonth() + 1}/${annee}`;
  };
  const cles = Array.from({ length: N }, (_, i) =>
    ({ titre: `Jeu ${i}`, valeur: 10 + (i * 37) % N, fin: (i * 53) % N, ajout: (i * 71) % N }));
  const ordres = {
    valeur: cles.toSorted((a, b) => b.valeur - a.valeur),
    cloture: cles.toSorted((a, b) => a.fin - b.fin),
    scrape: cles.toSorted((a, b) => b.ajout - a.ajout),
  };
  const titresDe = (mode) => ordres[mode].map((c) => c.titre);
  // What the table holds at the first frame that shows rows.
  const premiereImage = async (p) => {
    await p.addInitScript(() => {
      const noter = () => {
        const trs = document.querySelectorAll('#triBody tr');
        if (!trs.length) { requestAnimationFrame(noter); return; }
        window.premiereImage = { lignes: trs.length, bas: trs[trs.length - 1].getBoundingClientRect().bottom,
          fenetre: window.innerHeight, titres: [...trs].map((tr) => tr.querySelector('.titre').textContent) };
      };
      requestAnimationFrame(noter);
    });
  };
  await ouvrir(cles.map((c, i) => concours(1000 + i, c.titre, `${c.valeur} €`,
    { date_fin: date(c.fin, 2099), date_ajout: date(c.ajout, 2098) })), {}, premiereImage);
  const premiere = await page.evaluate(() => window.premiereImage);
  assert.ok(premiere.lignes < N && premiere.bas >= premiere.fenetre, JSON.stringify(premiere));
  assert.deepEqual(premiere.titres, titresDe('valeur').slice(0, premiere.lignes));
  assert.equal(await lignesTableau().count(), N);
  assert.deepEqual(await titres(), titresDe('valeur'));

  // Within the task of the change, before any frame: the rows in view have their new order.
  const trierEtLireEnVue = (mode) => page.evaluate((mode) => {
    const choix = document.getElementById('triMode');
    choix.value = mode;
    choix.dispatchEvent(new Event('change'));
    return [...document.querySelectorAll('#triBody tr')]
      .filter((tr) => tr.getBoundingClientRect().top < window.innerHeight)
      .map((tr) => tr.querySelector('.titre').textContent);
  }, mode);
  const attendreOrdre = (attendus) => page.waitForFunction((attendus) =>
    [...document.querySelectorAll('#triBody tr .titre')].map((e) => e.textContent)
      .join('\n') === attendus.join('\n'), attendus, { timeout: 5000 });
  for (const mode of ['cloture', 'scrape', 'valeur']) {
    const enVue = await trierEtLireEnVue(mode);
    assert.ok(enVue.length > 0 && enVue.length < N, `${enVue.length} lignes en vue`);
    assert.deepEqual(enVue, titresDe(mode).slice(0, enVue.length), mode);
    await attendreOrdre(titresDe(mode));
  }

  // A decision on a row out of view, taken before that row has moved, stays on it.
  const derniere = ordres.cloture.at(-1).titre;
  await page.evaluate((titre) => {
    const choix = document.getElementById('triMode');
    choix.value = 'cloture';
    choix.dispatchEvent(new Event('change'));
    const tr = [...document.querySelectorAll('#triBody tr')].find((l) => l.querySelector('.titre').textContent === titre);
    tr.querySelector('button[data-decision="aucune"]').click();
  }, derniere);
  await attendreOrdre(titresDe('cloture'));
  assert.equal(await lignesTableau().count(), N);
  assert.deepEqual(await lignesTableau().last().locator('button.dec.choisie').allTextContents(), ['🚫 Non merci']);
  assert.deepEqual(await compteurs(), [`${N} concours`, `${N - 1} à décider`, '0 retenu', '1 écarté']);
  await attendreToast('Décision enregistrée');
  assert.equal((await apiTriage()).find((l) => l.titre === derniere).decision, 'aucune');

  // A decision taken while the rows of a new load are still being drawn is on its row once
  // that row is drawn.
  // The click comes as soon as the table says it is busy, before the next piece is drawn.
  const premier = titresDe('cloture')[0];
  const dessinees = await page.evaluate((premier) => new Promise((ok) => {
    const corps = document.getElementById('triBody');
    const observateur = new MutationObserver(() => {
      if (corps.getAttribute('aria-busy') !== 'true') return;
      observateur.disconnect();
      const tr = [...corps.querySelectorAll('tr')].find((l) => l.querySelector('.titre').textContent === premier);
      tr.querySelector('button[data-decision="manuel"]').click();
      ok(corps.querySelectorAll('tr').length);
    });
    observateur.observe(corps, { attributes: true, attributeFilter: ['aria-busy'] });
    document.getElementById('btnRecuperer').click();
  }), premier);
  assert.ok(dessinees > 0 && dessinees < N, `${dessinees} lignes dessinées au moment du clic`);
  await attendreTableau();
  assert.equal(await lignesTableau().count(), N);
  assert.deepEqual(await ligne(premier).locator('button.dec.choisie').allTextContents(), ['✅ Retenu']);
  assert.deepEqual(await ligne(derniere).locator('button.dec.choisie').allTextContents(), ['🚫 Non merci']);
});

test('un titre avec guillemets, apostrophe et « < » s’affiche tel quel et ses boutons marchent', async () => {
  const titre = `L'offre "spéciale" <b>gratuite</b> & 'co'`;
  const adresse = `https://annuaire.example/c/501?a="x"&b='<y>'`;
  await ouvrir([concours(501, titre, '<i>lot</i>', { participation_url: adresse })]);
  assert.deepEqual(await titres(), [titre]);
  assert.equal(await page.locator('#triBody a.titre').getAttribute('href'), adresse);
  assert.equal(await page.locator('#triBody i, #triBody b').count(), 0);
  assert.equal(await lignesTableau().locator('td.lot').innerText(), '<i>lot</i>');
  await page.getByRole('button', { name: '🚫 Non merci' }).click();
  await attendreToast('Décision enregistrée');
  const stockee = (await apiTriage()).find((l) => l.id === 501);
  assert.equal(stockee.decision, 'aucune');
  assert.equal(stockee.auto, false);
});

test("une erreur du serveur de concours s'affiche en bandeau, puis disparaît", async () => {
  await ouvrir([concours(601, 'Jeu', '900 €')]);
  assert.equal(await lignesTableau().count(), 1);
  // A port where nothing listens any more.
  const ferme = await serveurConcours();
  await ferme.fermer();
  await configurer(ferme.base);
  await page.getByRole('button', { name: '🔄 Récupérer les nouveaux jeux' }).click();
  const banniere = page.locator('#erreurServeur');
  await banniere.waitFor();
  assert.match(await banniere.innerText(), /^⚠️ Serveur injoignable \(/);
  assert.equal(await lignesTableau().count(), 0);
  assert.ok(await page.locator('#triVide').isVisible());
  assert.deepEqual(await compteurs(), []);

  await configurer();
  await page.getByRole('button', { name: '🔄 Récupérer les nouveaux jeux' }).click();
  await banniere.waitFor({ state: 'hidden' });
  assert.equal(await lignesTableau().count(), 1);
});

test('pendant le chargement, la page le montre et le bouton ne peut pas relancer', async () => {
  await ouvrir([concours(701, 'Jeu', '900 €')]);
  let demandes = 0;
  page.on('request', (r) => { if (r.url().endsWith('/api/triage')) demandes++; });
  serveur.servir([concours(701, 'Jeu', '900 €'), concours(702, 'Jeu lent', '800 €')], 1500);
  const bouton = page.getByRole('button', { name: '🔄 Récupérer les nouveaux jeux' });
  await bouton.click();
  assert.ok(await page.locator('#chargement').isVisible());
  assert.ok(await bouton.isDisabled());
  await bouton.click({ force: true, timeout: 500 }).catch(() => {});
  await page.locator('#chargement').waitFor({ state: 'hidden' });
  assert.equal(demandes, 1);
  assert.ok(await bouton.isEnabled());
  assert.equal(await lignesTableau().count(), 2);
  serveur.servir([]);
});

test('quand Ludavia ne répond plus, la page garde ses lignes et le dit en français', async () => {
  await ouvrir([concours(801, 'Jeu', '900 €')]);
  await page.route('**/api/**', (route) => route.abort('connectionrefused'));
  await page.getByRole('button', { name: '🔄 Récupérer les nouveaux jeux' }).click();
  await page.locator('#toast.visible').waitFor();
  assert.match(await page.locator('#toast').innerText(), /Impossible de récupérer la liste/);
  assert.equal(await lignesTableau().count(), 1);
  await page.getByRole('button', { name: '🚫 Non merci' }).click();
  await page.waitForFunction(() => document.getElementById('toast').innerText.includes('non enregistrée'));
  assert.deepEqual(await lignesTableau().locator('button.dec.choisie').allInnerTexts(), ['🚫 Non merci']);
});

test('« ⚡ prioritaire » marque les lots qui atteignent le seuil, et un concours sans adresse web le dit et peut être refusé', async () => {
  await ouvrir([
    concours(1601, 'Gros lot', 'Un téléviseur de 900 €'),
    concours(1602, 'Juste au seuil', 'Un bon de 500 €'),
    concours(1603, 'Petit lot', 'Un bon de 200 €'),
    // The key is no web address, and there is no other: it can never be opened.
    concours(1604, 'Sans <b>adresse</b>', 'Une console de 700 €', { participation_url: 'annuaire:1604' }),
    // The key is no web address, but the organiser's page is.
    concours(1605, 'Adresse finale seule', 'Un vélo de 100 €',
      { participation_url: 'annuaire:1605', url_finale: 'https://organisateur.example/jeu' }),
    concours(1606, 'Adresse ftp', 'Un livre de 20 €', { participation_url: 'ftp://annuaire.example/c/1606' }),
    concours(1607, 'Partagez notre page Facebook', 'Un bon de 50 €'),
  ], { seuil_priorite_euros: 500 });
  const parTitre = Object.fromEntries(await lignesTableau().evaluateAll((trs) => trs.map((tr) => [
    tr.cells[0].firstChild.textContent,
    [tr.querySelector('.prioritaire')?.innerText ?? null, tr.querySelector('.sans-adresse')?.innerText ?? null],
  ])));
  const ALERTE = "⚠️ Pas d'adresse web valide : ce concours ne pourra pas être ouvert.";
  assert.deepEqual(parTitre, {
    'Gros lot': ['⚡ prioritaire', null],
    'Juste au seuil': ['⚡ prioritaire', null],
    'Petit lot': [null, null],
    'Sans <b>adresse</b>': ['⚡ prioritaire', ALERTE],
    'Adresse finale seule': [null, null],
    'Adresse ftp': [null, ALERTE],
    'Partagez notre page Facebook': [null, null],
  });
  assert.equal(await page.locator('#triBody b').count(), 0);
  // The marker, the warning and the site's pill stay within their column at the narrow width.
  await page.setViewportSize({ width: 900, height: 640 });
  const debordements = await page.locator('#triBody .prioritaire, #triBody .sans-adresse, #triBody .puce').evaluateAll((es) =>
    es.filter((e) => {
      const td = e.closest('td');
      const droite = Math.max(e.getBoundingClientRect().right, e.getBoundingClientRect().left + e.scrollWidth);
      return droite > td.getBoundingClientRect().right - parseFloat(getComputedStyle(td).paddingRight) + 1;
    }).length);
  assert.equal(debordements, 0);

  const ligne = lignesTableau().filter({ hasText: 'Sans <b>adresse</b>' });
  await ligne.getByRole('button', { name: '🚫 Non merci' }).click();
  await page.locator('#toast.visible').waitFor();
  assert.equal(await page.locator('#toast').innerText(), 'Décision enregistrée');
  assert.equal(await ligne.locator('.sans-adresse').innerText(), ALERTE);
  assert.equal((await apiTriage()).find((l) => l.id === 1604).decision, 'aucune');
});

test("sans clé API, un avertissement renvoie vers l'accueil, sans retarder la liste", async () => {
  const avertissement = () => page.locator('#avertissementCle');
  for (const cle of [{ api_key: '' }, {}, { api_key: '  ' }]) {
    await configurer(serveur.base, {}, cle);
    serveur.servir([concours(1701, 'Jeu', '900 €')]);
    await page?.close();
    page = await ludavia.navigateur.newPage();
    // The settings come late: the list does not wait for them.
    let liberer;
    const retenue = new Promise((ok) => { liberer = ok; });
    await page.route('**/api/config', async (route) => { await retenue; await route.continue(); });
    await page.goto(`${ADRESSE}/triage`);
    await lignesTableau().first().waitFor();
    assert.ok(await avertissement().isHidden());
    liberer();
    await avertissement().waitFor();
    assert.equal(await avertissement().innerText(),
      "⚠️ Aucune clé API n'est renseignée : le serveur de concours risque de refuser la liste. Renseignez-la sur l'accueil.");
    assert.equal(await avertissement().getByRole('link').getAttribute('href'), '/');
    assert.ok(await page.locator('#erreurServeur').isHidden(), JSON.stringify(cle));
  }

  await configurer(serveur.base, {}, { api_key: 'k' });
  await page.reload();
  await page.locator('#chargement').waitFor({ state: 'hidden' });
  await page.waitForLoadState('networkidle');
  assert.ok(await avertissement().isHidden());
});

test('une suggestion est en pointillé avec « suggéré » et sa raison sous les boutons ; une décision enregistrée est pleine, verte ou rouge', async () => {
  const liste = [
    concours(2101, 'Retenu enregistré', 'Un bon de 300 €'),
    concours(2102, 'Refus enregistré', 'Un bon de 200 €'),
    concours(2103, 'Retenu suggéré', 'Un bon de 100 €'),
    concours(2104, 'Refus suggéré', 'Un bon de 90 €', { url_finale: 'https://exclu.example/jeu' }),
  ];
  serveur.servir(liste);
  await stocker(liste[0], 'manuel');
  await stocker(liste[1], 'aucune');
  await ouvrir(liste, { sites_exclus: ['exclu.example'] });
  const aspect = () => lignesTableau().evaluateAll((trs) => trs.map((tr) => {
    const [retenu, refus] = tr.querySelectorAll('button.dec');
    const choisi = tr.querySelector('button.dec.choisie');
    const style = getComputedStyle(choisi);
    const boutons = tr.querySelector('.boutons').getBoundingClientRect();
    const raison = tr.querySelector('.raison');
    return {
      titre: tr.querySelector('.titre').textContent, choisi: choisi.textContent,
      presses: [retenu.getAttribute('aria-pressed'), refus.getAttribute('aria-pressed')],
      bord: style.borderTopStyle, fond: style.backgroundColor, raison: raison.innerText,
      raisonSousBoutons: raison.innerText === '' || raison.getBoundingClientRect().top >= boutons.bottom,
      autreFond: getComputedStyle(choisi === retenu ? refus : retenu).backgroundColor,
    };
  }));
  const carte = await page.locator('main.carte').evaluate((e) => getComputedStyle(e).backgroundColor);
  const vert = ([r, g, b]) => g > r + 40 && g > b;
  const rouge = ([r, g, b]) => r > g + 60 && r > b + 60;
  const lignes = await aspect();
  assert.deepEqual(lignes.map(({ titre, choisi, presses, bord, raison, raisonSousBoutons }) =>
    [titre, choisi, presses, bord, raison, raisonSousBoutons]), [
    ['Retenu enregistré', '✅ Retenu', ['true', 'false'], 'solid', '', true],
    ['Refus enregistré', '🚫 Non merci', ['false', 'true'], 'solid', '', true],
    ['Retenu suggéré', '✅ Retenu', ['false', 'false'], 'dashed', 'suggéré : lot intéressant (≥ 50€)', true],
    ['Refus suggéré', '🚫 Non merci', ['false', 'false'], 'dashed', 'suggéré : site indésirable (liste noire)', true],
  ]);
  assert.ok(vert(rvb(lignes[0].fond)), lignes[0].fond);
  assert.ok(rouge(rvb(lignes[1].fond)), lignes[1].fond);
  // A suggestion is not filled: it has the card's colour, unlike the button not chosen.
  for (const l of lignes.slice(2)) {
    assert.equal(l.fond, carte, l.titre);
    assert.notEqual(l.autreFond, carte, l.titre);
  }
  assert.equal(await bandeau(), '💡 2 suggestions à valider');

  // Chosen by hand, the suggestion becomes a stored decision.
  await ligne('Refus suggéré').getByRole('button', { name: '✅ Retenu' }).click();
  await attendreToast('Décision enregistrée');
  const apres = (await aspect())[3];
  assert.deepEqual([apres.choisi, apres.presses, apres.bord, apres.raison], ['✅ Retenu', ['true', 'false'], 'solid', '']);
  assert.ok(vert(rvb(apres.fond)), apres.fond);
  assert.equal(await bandeau(), '💡 1 suggestion à valider');
  assert.equal(await ligne('Refus suggéré').getAttribute('data-etat'), 'retenus');
});

test('les compteurs « à décider · retenus · écartés » filtrent la liste, et la recherche porte sur les titres et les lots', async () => {
  const liste = [
    concours(2201, 'Grand jeu de l’été', 'Un vélo électrique de 900 €'),
    concours(2202, 'Jeu Vélo', 'Un bon d’achat de 300 €'),
    concours(2203, 'Quiz cinéma', 'Deux places de cinéma'),
    concours(2204, 'Tirage du printemps', 'Un week-end à Biarritz'),
    concours(2205, 'Jeu des fêtes', 'Une console de 400 €'),
    concours(2206, 'Concours photo', 'Un appareil photo de 250 €'),
  ];
  serveur.servir(liste);
  await stocker(liste[0], 'manuel');
  await stocker(liste[3], 'manuel');
  await stocker(liste[4], 'aucune');
  await ouvrir(liste);
  assert.deepEqual(await compteurs(), ['6 concours', '3 à décider', '2 retenus', '1 écarté']);
  assert.equal(await page.locator('#triStats').getAttribute('aria-label'), 'Afficher');
  const chip = (debut) => page.locator('#triStats .compteur', { hasText: debut });
  const presses = () => page.locator('#triStats .compteur').evaluateAll((bs) => bs.map((b) => b.getAttribute('aria-pressed')));
  assert.deepEqual(await presses(), ['true', 'false', 'false', 'false']);

  const tous = await titres();
  for (const [debut, attendus, appuye] of [
    ['3 à décider', ['Jeu Vélo', 'Concours photo', 'Quiz cinéma'], 1],
    ['2 retenus', ['Grand jeu de l’été', 'Tirage du printemps'], 2],
    ['1 écarté', ['Jeu des fêtes'], 3],
    ['6 concours', tous, 0],
  ]) {
    await chip(debut).click();
    assert.deepEqual(await titresAffiches(), attendus, debut);
    assert.deepEqual(await presses(), [0, 1, 2, 3].map((i) => String(i === appuye)), debut);
  }
  // A second click on the chip shown lifts its filter.
  await chip('2 retenus').click();
  await chip('2 retenus').click();
  assert.deepEqual(await titresAffiches(), tous);

  // The search ignores case, accents and the kind of apostrophe; every word must be found, in
  // the title or in the prize.
  const recherche = page.getByRole('searchbox', { name: 'Rechercher dans les titres et les lots' });
  for (const [texte, attendus] of [
    ['velo', ['Grand jeu de l’été', 'Jeu Vélo']],
    ['VÉLO électrique', ['Grand jeu de l’été']],
    ["bon d'achat", ['Jeu Vélo']],
    ['cinema', ['Quiz cinéma']],
    ['jeu  été', ['Grand jeu de l’été', 'Jeu des fêtes']],
    ['biarritz printemps', ['Tirage du printemps']],
    ['velo trottinette', []],
    ['', tous],
  ]) {
    await recherche.fill(texte);
    assert.deepEqual(await titresAffiches(), attendus, texte);
    assert.equal(await page.locator('#triAucun').isVisible(), attendus.length === 0, texte);
  }

  // Filter and search together; nothing left says so, with a way back to the whole list.
  await chip('3 à décider').click();
  await recherche.fill('photo');
  assert.deepEqual(await titresAffiches(), ['Concours photo']);
  assert.equal(await bandeau(), '💡 3 suggestions à valider (1 affichée)');
  await recherche.fill('biarritz');
  assert.deepEqual(await titresAffiches(), []);
  assert.equal(await page.locator('#triAucun').innerText(),
    'Aucun concours affiché ne correspond à votre recherche ou au filtre choisi.Tout afficher');
  assert.ok(await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).isDisabled());
  await page.getByRole('button', { name: 'Tout afficher' }).click();
  assert.deepEqual(await titresAffiches(), tous);
  assert.equal(await recherche.inputValue(), '');
  assert.deepEqual(await presses(), ['true', 'false', 'false', 'false']);

  // Only the rows shown are validated.
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/decisions')) envois.push(r.postDataJSON()); });
  await recherche.fill('jeu');
  await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).click();
  await attendreToast('1 décision enregistrée');
  assert.deepEqual(envois.map((e) => e.items.map((i) => [i.titre, i.decision])), [[
    ['Grand jeu de l’été', 'manuel'], ['Jeu des fêtes', 'aucune'], ['Jeu Vélo', 'manuel']]]);
  assert.equal(await bandeau(), '💡 2 suggestions à valider (0 affichée)');
  assert.deepEqual(await compteurs(), ['6 concours', '2 à décider', '3 retenus', '1 écarté']);
  const stockees = await apiTriage();
  assert.deepEqual(stockees.filter((l) => l.auto).map((l) => l.titre).sort(), ['Concours photo', 'Quiz cinéma']);
});

test('« Filtres actifs » nomme les réglages qui restreignent les suggestions, avec un lien pour les changer', async () => {
  for (const [options, attendu] of [
    [{}, 'Aucun filtre actif : tous les concours vous sont proposés.'],
    [{ filtre_valeur_min: 150, mes_regions: ['Bretagne', 'Normandie'] },
      'Filtres actifs : valeur ≥ 150\u00a0€, 2 régions.'],
    [{ filtre_valeur_min: '1500', filtres_categories: ['voyage'], reseaux_bloques: ['tiktok'], sites_exclus: ['a.example', 'b.example'] },
      'Filtres actifs : valeur ≥ 1\u202f500\u00a0€, catégorie « Voyage », 1 réseau social bloqué, 2 sites exclus.'],
    [{ filtre_categorie: 'maison', mes_regions: ['Bretagne'] }, 'Filtres actifs : catégorie « Maison », 1 région.'],
  ]) {
    await ouvrir([concours(2301, 'Jeu', 'Un bon de 300 €')], options);
    const ligneFiltres = page.locator('#filtresActifs');
    await ligneFiltres.waitFor();
    assert.equal(await page.locator('#filtresTexte').textContent(), attendu, JSON.stringify(options));
    assert.equal(await ligneFiltres.getByRole('link', { name: 'Modifier les filtres' }).getAttribute('href'), '/#reglages');
  }
});

test('la colonne « Clôture » annonce « se termine aujourd’hui » et « se termine demain »', async () => {
  // The page's day is fixed; the program keeps these contests, which close in 2099.
  await ouvrir([
    concours(2401, 'Finit aujourd’hui', 'Un bon de 10 €', { date_fin: '4/3/2099' }),
    concours(2402, 'Finit demain', 'Un bon de 20 €', { date_fin: '05/03/2099' }),
    concours(2403, 'Finit après-demain', 'Un bon de 30 €', { date_fin: '06/03/2099' }),
    concours(2404, 'Sans date', 'Un bon de 40 €'),
    concours(2405, 'Date en clair', 'Un bon de 50 €', { date_fin: 'fin mars' }),
  ], {}, (p) => p.clock.setFixedTime(new Date(2099, 2, 4, 23, 30)));
  await page.selectOption('#triMode', 'cloture');
  const cellules = await lignesTableau().evaluateAll((trs) => trs.map((tr) => {
    const badge = tr.querySelector('.fin-proche');
    return [tr.querySelector('.titre').textContent, tr.cells[3].innerText,
      badge ? getComputedStyle(badge).backgroundColor : null];
  }));
  assert.deepEqual(cellules.map(([titre, texte]) => [titre, texte]), [
    ['Finit aujourd’hui', "04/03/2099\nse termine aujourd'hui"],
    ['Finit demain', '05/03/2099\nse termine demain'],
    ['Finit après-demain', '06/03/2099'],
    ['Date en clair', 'fin mars'],
    ['Sans date', '—'],
  ]);
  // Today is more urgent than tomorrow, and looks it.
  assert.ok(cellules[0][2] && cellules[1][2] && cellules[0][2] !== cellules[1][2], JSON.stringify(cellules));
});

// The program looks for Chrome in fixed places only; without it, pages go to the fake default
// browser. A machine with a real Chrome there would get real windows: the test stays out.
const CHROME_INSTALLE = existsSync('/usr/bin/google-chrome') &&
  'un vrai Chrome est installé : la page irait dans ses fenêtres';

test('un titre ouvre la page du concours par le lanceur de Ludavia, sans quitter la page ni compter le concours comme ouvert', { skip: CHROME_INSTALLE }, async () => {
  const finale = 'https://organisateur.example/jeu?x=1&y=2';
  const liste = [
    concours(2501, 'Jeu du web', 'Un bon de 300 €'),
    concours(2502, 'Adresse finale seule', 'Un vélo de 100 €', { participation_url: 'annuaire:2502', url_finale: finale }),
    concours(2503, 'Sans adresse', 'Un livre de 20 €', { participation_url: 'annuaire:2503' }),
  ];
  await ouvrir(liste, { profil_chrome: 'Profile 2' });
  const envois = [];
  page.on('request', (r) => { if (r.method() === 'POST') envois.push([new URL(r.url()).pathname, r.postDataJSON()]); });
  const onglets = [];
  page.context().on('page', (p) => onglets.push(p.url()));
  const fichier = join(ludavia.dossier, 'navigateur.txt');
  const lances = () => readFileSync(fichier, 'utf8').split('\n').filter(Boolean);
  const avant = lances().length;
  const attendreLancements = async (n) => {
    for (let i = 0; i < 100 && lances().length < avant + n; i++) await new Promise((ok) => setTimeout(ok, 50));
    return lances().slice(avant);
  };

  await ligne('Jeu du web').locator('a.titre').click();
  await attendreToast('Page du concours ouverte dans Chrome.');
  assert.deepEqual(await attendreLancements(1), [liste[0].participation_url]);
  // From the keyboard, and with the middle button, which would otherwise open a tab here.
  await ligne('Adresse finale seule').locator('a.titre').focus();
  await page.keyboard.press('Enter');
  // Each opening is a request of its own: the next one waits, so that the order is known.
  assert.deepEqual(await attendreLancements(2), [liste[0].participation_url, finale]);
  await ligne('Jeu du web').locator('a.titre').click({ button: 'middle' });
  assert.deepEqual(await attendreLancements(3), [liste[0].participation_url, finale, liste[0].participation_url]);
  assert.deepEqual(envois, [
    ['/api/ouvrir-concours', { url: liste[0].participation_url }],
    ['/api/ouvrir-concours', { url: finale }],
    ['/api/ouvrir-concours', { url: liste[0].participation_url }],
  ]);
  assert.equal(page.url(), `${ADRESSE}/triage`);
  assert.deepEqual(onglets, []);
  // Nothing to open: the title is plain text.
  assert.equal(await ligne('Sans adresse').locator('a').count(), 0);
  assert.equal(await ligne('Sans adresse').locator('.titre').innerText(), 'Sans adresse');
  // Seen is not opened: all three are still to sort.
  assert.deepEqual((await apiTriage()).map((l) => l.id).sort(), [2501, 2502, 2503]);
});

test('« Récupérer » et « Valider » se désactivent pendant leur travail, puis disent combien', async () => {
  const exclu = { url_finale: 'https://exclu.example/jeu' };
  const base = [concours(2601, 'Premier', 'Un bon de 300 €'), concours(2602, 'Deuxième', 'Un bon de 200 €'),
    concours(2603, 'Troisième', 'Un bon de 100 €', exclu)];
  await ouvrir(base, { sites_exclus: ['exclu.example'] });
  const recuperer = page.getByRole('button', { name: '🔄 Récupérer les nouveaux jeux' });
  let demandes = 0;
  page.on('request', (r) => { if (r.url().endsWith('/api/triage')) demandes++; });

  const suite = [...base, concours(2604, 'Quatrième', 'Un bon de 90 €'), concours(2605, 'Cinquième', 'Un bon de 80 €')];
  for (const [liste, pause, toast, nouveaux] of [
    [suite, 1000, '2 nouveaux concours', ['Quatrième', 'Cinquième']],
    [[...suite, concours(2606, 'Sixième', 'Un bon de 70 €')], 0, '1 nouveau concours', ['Sixième']],
    [[...suite, concours(2606, 'Sixième', 'Un bon de 70 €')], 0, 'Aucun nouveau concours', []],
  ]) {
    serveur.servir(liste, pause);
    const n = demandes;
    await recuperer.click();
    if (pause) {
      assert.ok(await recuperer.isDisabled());
      assert.equal(await recuperer.getAttribute('aria-busy'), 'true');
      assert.ok(await page.locator('#chargement').isVisible());
      await recuperer.click({ force: true, timeout: 500 }).catch(() => {});
    }
    await attendreToast(toast);
    assert.equal(demandes, n + 1, toast);
    assert.ok(await recuperer.isEnabled());
    assert.equal(await recuperer.getAttribute('aria-busy'), null);
    assert.deepEqual(await page.locator('#triBody tr:has(.nouveau) .titre').allInnerTexts(), nouveaux, toast);
  }

  // The validation waits for the program: its button says what it does and takes no second
  // click.
  let liberer;
  const retenue = new Promise((ok) => { liberer = ok; });
  let envois = 0;
  await page.route('**/api/decisions', async (route) => { envois++; await retenue; await route.continue(); });
  const valider = page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' });
  assert.equal(await bandeau(), '💡 6 suggestions à valider');
  await valider.click();
  await page.waitForFunction(() => document.getElementById('texteSuggestions').textContent === '⏳ Enregistrement de 6 suggestions…');
  assert.ok(await valider.isDisabled());
  await valider.click({ force: true, timeout: 500 }).catch(() => {});
  // A decision taken meanwhile is sent after the validation, so it is the one kept.
  await page.evaluate(() => {
    window.messages = [];
    const toast = document.getElementById('toast');
    new MutationObserver(() => window.messages.push(toast.textContent)).observe(toast, { childList: true });
  });
  await ligne('Premier').getByRole('button', { name: '🚫 Non merci' }).click();
  liberer();
  await page.waitForFunction(() => window.messages.length === 2);
  assert.deepEqual(await page.evaluate(() => window.messages), ['6 décisions enregistrées', 'Décision enregistrée']);
  assert.equal(envois, 1);
  assert.ok(await page.locator('#bandeauSuggestions').isHidden());
  const stockees = await apiTriage();
  assert.ok(stockees.every((l) => !l.auto));
  assert.equal(stockees.find((l) => l.id === 2601).decision, 'aucune');
  assert.equal(stockees.find((l) => l.id === 2603).decision, 'aucune');
  assert.equal(stockees.find((l) => l.id === 2602).decision, 'manuel');
});

test('au clavier : ↑ et ↓ changent de ligne, R retient, N refuse, / mène à la recherche', async () => {
  await ouvrir([concours(2701, 'Alpha', 'Un bon de 400 €'), concours(2702, 'Bravo', 'Un bon de 300 €'),
    concours(2703, 'Charlie', 'Un bon de 200 €'), concours(2704, 'Delta', 'Un bon de 100 €')]);
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/decision')) envois.push(r.postDataJSON()); });
  assert.equal(await page.locator('p.clavier').innerText(),
    'Clavier : ↑ ↓ changer de ligne · R retenir · N non merci · / rechercher');

  for (const [touche, focus] of [['ArrowDown', 'Alpha'], ['ArrowDown', 'Bravo'], ['ArrowDown', 'Charlie'],
    ['ArrowUp', 'Bravo'], ['ArrowUp', 'Alpha'], ['ArrowUp', 'Alpha']]) {
    await page.keyboard.press(touche);
    assert.equal(await ligneFocus(), focus, touche);
    assert.deepEqual(await page.locator('#triBody tr.courante .titre').allInnerTexts(), [focus]);
  }
  // A decision goes on to the next row.
  await page.keyboard.press('n');
  assert.equal(await ligneFocus(), 'Bravo');
  await page.keyboard.press('Shift+R');
  assert.equal(await ligneFocus(), 'Charlie');
  await attendreToast('Décision enregistrée');
  await page.waitForFunction(() => document.querySelectorAll('#triBody .dec.choisie:not(.suggeree)').length === 2);
  assert.deepEqual(envois.map((e) => [e.titre, e.decision]), [['Alpha', 'aucune'], ['Bravo', 'manuel']]);
  assert.deepEqual(await ligne('Alpha').locator('button[aria-pressed="true"]').allInnerTexts(), ['🚫 Non merci']);
  assert.deepEqual(await ligne('Bravo').locator('button[aria-pressed="true"]').allInnerTexts(), ['✅ Retenu']);

  // "/" leads to the search, where letters are typed, not decisions; ↓ goes back to the rows
  // shown, which the arrows keep to.
  await page.keyboard.press('/');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'triRecherche');
  await page.keyboard.type('ra');
  assert.equal(await page.locator('#triRecherche').inputValue(), 'ra');
  assert.deepEqual(await titresAffiches(), ['Bravo']);
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#triRecherche').inputValue(), '');
  await page.keyboard.type('l');
  assert.deepEqual(await titresAffiches(), ['Alpha', 'Charlie', 'Delta']);
  await page.keyboard.press('ArrowDown');
  assert.equal(await ligneFocus(), 'Alpha');
  await page.keyboard.press('ArrowDown');
  assert.equal(await ligneFocus(), 'Charlie');
  await page.keyboard.press('r');
  await page.waitForFunction(() => document.querySelectorAll('#triBody .dec.choisie:not(.suggeree)').length === 3);
  assert.deepEqual(envois.map((e) => e.titre), ['Alpha', 'Bravo', 'Charlie']);
  // A key within a list or a field keeps its own meaning there.
  await page.locator('#triMode').focus();
  await page.keyboard.press('n');
  await page.waitForTimeout(200);
  assert.equal(envois.length, 3);
});

test('les valeurs s’écrivent « 1 500 € » avec des espaces fines, entières, sans déborder de leur colonne', async () => {
  await ouvrir([
    concours(2801, 'Partagez sur Facebook pour gagner', 'Une maison de 2 500 000 €'),
    concours(2802, 'Likez notre page Instagram', 'Un chèque de 987654321 €'),
    concours(2803, 'Grand jeu', 'Un séjour de 1500 €'),
    concours(2804, 'Petit jeu', 'Un bon de 50 €'),
    concours(2805, 'Sans montant', 'Un mug'),
  ]);
  const lignes = await apiTriage();
  // French digit groups, as written by the platform, in the order shown.
  const francais = (n) => new Intl.NumberFormat('fr-FR').format(n) + '\u00a0€';
  const attendus = (await titres()).map((titre) => {
    const l = lignes.find((x) => x.titre === titre);
    return (l.valeur_estimee ? '~' : '') + francais(l.valeur);
  });
  assert.deepEqual(attendus.slice(2), ['1\u202f500\u00a0€', '50\u00a0€', '~30\u00a0€']);
  for (const fenetre of [{ width: 1220, height: 840 }, { width: 900, height: 640 }]) {
    await page.setViewportSize(fenetre);
    const cellules = await page.locator('#triBody td.valeur').evaluateAll((tds) => tds.map((td) => {
      const cadre = td.getBoundingClientRect();
      const texte = document.createRange();
      texte.selectNodeContents(td);
      const boites = [...texte.getClientRects()];
      return {
        texte: td.textContent,
        dedans: boites.every((r) => r.left >= cadre.left - 0.5 && r.right <= cadre.right + 0.5) && td.scrollWidth <= td.clientWidth,
      };
    }));
    assert.deepEqual(cellules.map((c) => c.texte), attendus, `${fenetre.width} px`);
    assert.deepEqual(cellules.filter((c) => !c.dedans), [], `${fenetre.width} px`);
  }
});
