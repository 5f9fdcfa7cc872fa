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

// Opens the triage page on `liste` and waits until its first load is shown.
async function ouvrir(liste, options = {}) {
  await configurer(serveur.base, options);
  serveur.servir(liste);
  await page?.close();
  page = await ludavia.navigateur.newPage();
  await page.goto(`${ADRESSE}/triage`);
  await page.locator('#chargement').waitFor({ state: 'hidden' });
  return page;
}

const lignesTableau = () => page.locator('#triBody tr');
const titres = () => page.locator('#triBody tr td:first-child').allInnerTexts();
const compteurs = () => page.locator('#triStats').innerText();
const apiTriage = async () => (await (await fetch(`${ADRESSE}/api/triage`)).json()).lignes;

test('la page a ses textes, et le tableau montre valeurs, lieu et puces', async () => {
  await ouvrir([
    concours(101, 'Un mug à gagner', 'Un mug'),
    concours(102, 'Grand jeu', 'Un séjour d’une valeur de 1500 €', { url_finale: 'https://organisateur.example/jeu' }),
    concours(103, 'Places pour le concert à Saint-Étienne', ''),
    concours(104, 'Likez notre page Facebook', 'Une console de jeux'),
  ]);
  assert.equal(await page.title(), 'Mes Concours — Choix des lots');
  assert.equal(await page.locator('h1').innerText(), '📦 Choix des lots');
  assert.equal(await page.getByRole('link', { name: "← Retour à l'interface" }).getAttribute('href'), '/');
  const aides = await page.locator('p.aide').allTextContents();
  assert.deepEqual(aides, [
    "Actualise la liste des concours disponibles. Si rien n'apparaît, réessayez un peu plus tard : de nouveaux concours sont ajoutés régulièrement.",
    '✅ Retenu = ouvert pour vous dans Chrome quand vous cliquez sur « Ouvrir dans Chrome »\u00a0•\u00a0🚫 Non merci = jamais proposé. Un changement de menu est enregistré immédiatement.',
    'Un « ~ » signale une valeur estimée (lot sans montant indiqué).',
  ]);
  assert.deepEqual(await page.locator('#triMode option').allTextContents(),
    ['💰 Plus gros lots', '🆕 Importés récemment', '⏰ Clôture la plus proche', "🕒 Date d'ajout serveur"]);
  assert.deepEqual(await page.locator('thead th').allInnerTexts(), ['CONCOURS', 'LOT', 'VALEUR', 'SITE', 'DÉCISION']);
  assert.ok(await page.locator('#erreurServeur').isHidden());
  assert.ok(await page.locator('#avertissementCle').isHidden());
  assert.ok(await page.locator('#triVide').isHidden());
  // No priority threshold, every address launchable: no marker, no warning.
  assert.equal(await page.locator('#triBody .prioritaire, #triBody .sans-adresse').count(), 0);

  const cellules = await lignesTableau().evaluateAll((trs) => trs.map((tr) =>
    [...tr.cells].map((td) => td.innerText.trim())));
  assert.deepEqual(cellules.map((c) => c.slice(0, 4)), [
    ['Grand jeu', 'Un séjour d’une valeur de 1500 €', '1500€', '🌐 Site web'],
    ['Likez notre page Facebook', 'Une console de jeux', '~450€', '📱 Réseau social'],
    ['Un mug à gagner', 'Un mug', '~30€', '❔ Inconnu'],
    ['Places pour le concert à Saint-Étienne', '—', '~30€', '❔ Inconnu\n📍 Saint-Étienne (Auvergne-Rhône-Alpes)'],
  ]);
  // The empty prize is an italic dash; the suggestion carries its reason as a tooltip.
  assert.equal(await lignesTableau().nth(3).locator('td.lot .vide').innerText(), '—');
  assert.equal(await lignesTableau().nth(0).locator('.suggere').getAttribute('title'), 'lot intéressant (≥ 50€)');
  assert.match(await compteurs(), /4 à trier\s*✅ 4\s*🚫 0/);
});

test('un choix met à jour la ligne et les compteurs, et il est enregistré', async () => {
  await ouvrir([concours(201, 'Jeu A', '900 €'), concours(202, 'Jeu B', '300 €'), concours(203, 'Jeu C', '100 €')]);
  const ligne = lignesTableau().nth(1);
  assert.equal(await ligne.locator('.suggere').count(), 1);
  await ligne.getByRole('button', { name: '🚫 Non merci' }).click();

  await page.locator('#toast.visible').waitFor();
  assert.equal(await page.locator('#toast').innerText(), 'Décision enregistrée');
  assert.deepEqual(await titres(), ['Jeu A', 'Jeu B', 'Jeu C']);
  const apres = lignesTableau().nth(1);
  assert.equal(await apres.locator('.suggere').count(), 0);
  assert.deepEqual(await apres.locator('button.dec.choisie').allInnerTexts(), ['🚫 Non merci']);
  assert.match(await compteurs(), /3 à trier\s*✅ 2\s*🚫 1/);

  const stockee = (await apiTriage()).find((l) => l.id === 202);
  assert.equal(stockee.decision, 'aucune');
  assert.equal(stockee.auto, false);
  assert.equal(stockee.raison, '');
});

test('« valider toutes » envoie chaque ligne, puis montre le nombre de décisions', async () => {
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

  await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).click();
  await page.locator('#toast.visible').waitFor();
  assert.equal(await page.locator('#toast').innerText(), '12 décision(s) validée(s)');
  assert.equal(envois.length, 1);
  assert.equal(envois[0].items.length, 12);
  assert.deepEqual(Object.keys(envois[0].items[0]), ['id', 'participation_url', 'titre', 'lot', 'decision']);
  assert.equal(await page.locator('#triBody .suggere').count(), 0);

  const stockees = await apiTriage();
  assert.equal(stockees.length, 12);
  assert.ok(stockees.every((l) => l.auto === false));
  assert.equal(stockees.find((l) => l.id === 305).decision, 'aucune');
});

test('sans ligne, la page le dit et « valider toutes » ne fait rien', async () => {
  await ouvrir([]);
  const envois = [];
  page.on('request', (r) => { if (r.method() === 'POST') envois.push(r.url()); });
  assert.ok(await page.locator('#triVide').isVisible());
  assert.equal(await page.locator('#triVide').innerText(), "Rien à trier pour l'instant.");
  assert.equal(await compteurs(), '');
  await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).click();
  await page.waitForTimeout(300);
  assert.deepEqual(envois, []);
  assert.ok(await page.locator('#toast.visible').count() === 0);
});

test('les modes de tri ordonnent les lignes comme annoncé', async () => {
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
  assert.deepEqual(await trier('scrape'),
    ['Cinq mars', 'Douze mars', 'Un an plus tôt', 'Douze mars aussi, plus gros', 'Sans date']);
  // All were first seen by the same list, so "import" keeps the order of the previous display.
  await trier('valeur');
  const dates = new Set((await apiTriage()).filter((l) => l.id > 400 && l.id < 406).map((l) => l.date_import));
  assert.equal(dates.size, 1);
  assert.deepEqual(await trier('import'),
    ['Sans date', 'Douze mars aussi, plus gros', 'Douze mars', 'Cinq mars', 'Un an plus tôt']);
});

test('sur une longue liste, un nouvel ordre range d’abord les lignes en vue, puis toutes les autres', async () => {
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
  await ouvrir(cles.map((c, i) => concours(1000 + i, c.titre, `${c.valeur} €`,
    { date_fin: date(c.fin, 2099), date_ajout: date(c.ajout, 2098) })));
  assert.equal(await lignesTableau().count(), N);
  assert.deepEqual(await titres(), titresDe('valeur'));

  // Within the task of the change, before any frame: the rows in view have their new order.
  const trierEtLireEnVue = (mode) => page.evaluate((mode) => {
    const choix = document.getElementById('triMode');
    choix.value = mode;
    choix.dispatchEvent(new Event('change'));
    return [...document.querySelectorAll('#triBody tr')]
      .filter((tr) => tr.getBoundingClientRect().top < window.innerHeight)
      .map((tr) => tr.cells[0].textContent);
  }, mode);
  const attendreOrdre = (attendus) => page.waitForFunction((attendus) =>
    [...document.querySelectorAll('#triBody tr td:first-child')].map((td) => td.textContent)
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
    const tr = [...document.querySelectorAll('#triBody tr')].find((l) => l.cells[0].textContent === titre);
    tr.querySelector('button[data-decision="aucune"]').click();
  }, derniere);
  await attendreOrdre(titresDe('cloture'));
  assert.equal(await lignesTableau().count(), N);
  assert.deepEqual(await lignesTableau().last().locator('button.dec.choisie').allInnerTexts(), ['🚫 Non merci']);
  assert.match(await compteurs(), new RegExp(`${N} à trier\\s*✅ \\d+\\s*🚫 1`));
  await page.locator('#toast.visible').waitFor();
  assert.equal((await apiTriage()).find((l) => l.titre === derniere).decision, 'aucune');
});

test('un titre avec guillemets, apostrophe et « < » s’affiche tel quel et ses boutons marchent', async () => {
  const titre = `L'offre "spéciale" <b>gratuite</b> & 'co'`;
  await ouvrir([concours(501, titre, '<i>lot</i>', {
    participation_url: `https://annuaire.example/c/501?a="x"&b='<y>'` })]);
  assert.deepEqual(await titres(), [titre]);
  assert.equal(await page.locator('#triBody i, #triBody b').count(), 0);
  assert.equal(await lignesTableau().locator('td.lot').innerText(), '<i>lot</i>');
  await page.getByRole('button', { name: '🚫 Non merci' }).click();
  await page.locator('#toast.visible').waitFor();
  assert.equal(await page.locator('#toast').innerText(), 'Décision enregistrée');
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
  assert.equal(await compteurs(), '');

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
