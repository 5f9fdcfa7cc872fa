import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { demarrer, ADRESSE } from './programme.mjs';
import { serveurConcours, concours } from './serveur_concours.mjs';
import AxeBuilder from '@axe-core/playwright';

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

async function configurer(doc) {
  const r = await fetch(`${ADRESSE}/api/config`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(doc),
  });
  assert.equal(r.status, 200);
}

async function ouvrir() {
  await page?.close();
  page = await ludavia.navigateur.newPage();
  await page.goto(`${ADRESSE}/regions`);
  await page.locator('.regionChk').first().waitFor();
  return page;
}

const valeurs = (selecteur) => page.locator(selecteur).evaluateAll((cs) => cs.map((c) => c.value));
const libelles = (grille) => page.locator(`#${grille} label`).allInnerTexts();

async function enregistrer(toast) {
  const reponse = page.waitForResponse((r) => r.url().endsWith('/api/config') && r.request().method() === 'POST');
  await page.getByRole('button', { name: '💾 Enregistrer' }).click();
  await reponse;
  await page.waitForFunction((m) => {
    const t = document.getElementById('toast');
    return t.classList.contains('visible') && t.textContent === m;
  }, toast);
  return ludavia.lireConfig();
}

// One contest held on site in a town of each region, in the page's order: the triage list
// tells which region the program places each one in.
const VILLES = ['Paris', 'Lyon', 'Marseille', 'Toulouse', 'Bordeaux', 'Lille', 'Strasbourg', 'Rennes',
  'Nantes', 'Rouen', 'Orléans', 'Dijon', 'Ajaccio', 'Pointe-à-Pitre', 'Fort-de-France', 'Cayenne',
  'La Réunion', 'Mamoudzou', 'Papeete', 'Nouméa', 'Saint-Pierre-et-Miquelon', 'Genève'];
const CONCOURS_SUR_PLACE = VILLES.map((ville, i) =>
  concours(1000 + i, `Places pour le concert à ${ville}`, `Deux places de concert à ${ville}`));

async function lignesTriage() {
  return (await (await fetch(`${ADRESSE}/api/triage`)).json()).lignes;
}
const horsRegion = (lignes) => lignes.filter((l) => l.raison.endsWith('hors de vos régions')).map((l) => l.id).sort();

test("les trois groupes portent, dans l'ordre, les noms de régions du programme", async () => {
  await configurer({ serveur: { url: serveur.base, api_key: 'k' }, options: {} });
  serveur.servir(CONCOURS_SUR_PLACE);
  const lignes = await lignesTriage();
  const regionDe = (id) => /\(([^()]+)\)$/.exec(lignes.find((l) => l.id === id).lieu)[1];
  const attendues = CONCOURS_SUR_PLACE.map((c) => regionDe(c.id));
  assert.equal(new Set(attendues).size, 22);

  await ouvrir();
  assert.equal(await page.title(), 'Mes Concours — Mes régions');
  assert.equal(await page.locator('h1').innerText(), '📍 Mes régions');
  assert.match(await page.locator('header').innerText(),
    /Où êtes-vous prêt\(e\) à vous déplacer pour un lot à retirer sur place ou un événement \?/);
  assert.equal(await page.getByRole('link', { name: "← Retour à l'accueil" }).getAttribute('href'), '/');
  assert.deepEqual(await page.locator('.aide p').allInnerTexts(), [
    'Cochez une ou plusieurs régions. Un lot détecté « sur place » (concert, finale, retrait…) dans une région non cochée sera présélectionné sur « 🚫 Non merci » au moment où il apparaît dans la page de choix des lots — vous pourrez toujours le repasser sur « ✅ Retenu » vous-même si vous changez d\'avis.',
    'Aucune case cochée = aucun filtre : tous les lots sont proposés, quel que soit le lieu.',
    'Ce réglage ne change jamais une décision déjà prise manuellement — seulement la présélection des nouveaux lots qui arrivent.',
  ]);
  assert.deepEqual(await page.locator('.aide b').allInnerTexts(), ['non cochée', 'Aucune case cochée = aucun filtre']);
  assert.deepEqual(await page.locator('main h2').evaluateAll((hs) => hs.map((h) => h.textContent)),
    ['Outre-mer', 'Hors de France']);

  assert.deepEqual(await valeurs('#grilleRegions .regionChk'), attendues.slice(0, 13));
  assert.deepEqual(await valeurs('#grilleOutreMer .regionChk'), attendues.slice(13, 21));
  assert.deepEqual(await valeurs('#grilleEtranger .regionChk'), attendues.slice(21));
  assert.deepEqual([...await libelles('grilleRegions'), ...await libelles('grilleOutreMer'),
    ...await libelles('grilleEtranger')], attendues);
  assert.equal(await page.locator('.regionChk:checked').count(), 0);
  // The whole row toggles its box.
  await page.locator('#grilleOutreMer label', { hasText: 'Mayotte' }).click({ position: { x: 120, y: 8 } });
  assert.deepEqual(await valeurs('.regionChk:checked'), ['Mayotte']);

  // Every region chosen: no on-site prize is declined for its place.
  for (const c of await page.locator('.regionChk').all()) await c.check();
  const ecrite = await enregistrer('22 région(s) enregistrée(s)');
  assert.deepEqual(ecrite.options.mes_regions, attendues);
  assert.deepEqual(horsRegion(await lignesTriage()), []);
});

test("l'enregistrement écrit les régions cochées dans l'ordre de la page et garde tout le reste", async () => {
  serveur.servir(CONCOURS_SUR_PLACE);
  const doc = {
    serveur: { url: serveur.base, api_key: 'clé' },
    options: { taille_lot: 7, mes_regions: ['Bretagne', 'bretagne', 'Provence-Alpes-Côte d’Azur'], reseaux_bloques: ['tiktok'] },
    autre: { garde: true },
  };
  await configurer(doc);
  await ouvrir();
  // Only exact names check a box; the others leave at the next save.
  assert.deepEqual(await valeurs('.regionChk:checked'), ['Bretagne']);
  await page.check('.regionChk[value="Normandie"]');
  await page.check('.regionChk[value="Île-de-France"]');
  const ecrite = await enregistrer('3 région(s) enregistrée(s)');
  assert.equal(ludavia.texteConfig(), JSON.stringify({
    ...doc, options: { ...doc.options, mes_regions: ['Île-de-France', 'Bretagne', 'Normandie'] },
  }, null, 2));
  assert.deepEqual(ecrite.serveur, doc.serveur);

  // Lyon is now out of the chosen regions; Paris, Rennes and Rouen are not.
  const refuses = horsRegion(await lignesTriage());
  assert.ok(refuses.includes(1001));
  assert.ok(![1000, 1007, 1009].some((id) => refuses.includes(id)));
});

test('« Tout décocher » puis enregistrer retire le filtre ; sans régions stockées, rien n’est coché', async () => {
  for (const mes_regions of [undefined, null, []]) {
    await configurer({ serveur: { url: serveur.base, api_key: 'k' }, options: { mes_regions } });
    await ouvrir();
    assert.equal(await page.locator('.regionChk:checked').count(), 0, JSON.stringify(mes_regions));
  }
  await configurer({ serveur: { url: serveur.base, api_key: 'k' }, options: { mes_regions: ['Étranger', 'Corse'] } });
  await ouvrir();
  assert.deepEqual(await valeurs('.regionChk:checked'), ['Corse', 'Étranger']);
  await page.getByRole('button', { name: 'Tout décocher' }).click();
  assert.equal(await page.locator('.regionChk:checked').count(), 0);
  // Nothing is stored before the save.
  assert.deepEqual(ludavia.lireConfig().options.mes_regions, ['Étranger', 'Corse']);
  const ecrite = await enregistrer('Filtre désactivé (aucune région cochée)');
  assert.deepEqual(ecrite.options.mes_regions, []);
  serveur.servir(CONCOURS_SUR_PLACE);
  assert.deepEqual(horsRegion(await lignesTriage()), []);
});

test("sans configuration lisible, les groupes restent vides et rien n'est enregistré", async () => {
  writeFileSync(join(ludavia.donnees, 'config.json'), '[1, ');
  try {
    await page?.close();
    page = await ludavia.navigateur.newPage();
    const envois = [];
    page.on('request', (r) => { if (r.method() === 'POST') envois.push(r.url()); });
    await page.goto(`${ADRESSE}/regions`);
    await page.locator('#erreurChargement').waitFor();
    assert.equal(await page.locator('.regionChk').count(), 0);
    await page.getByRole('button', { name: '💾 Enregistrer' }).click();
    await page.locator('#toast.visible').waitFor();
    assert.match(await page.locator('#toast').innerText(), /Réglages non chargés/);
    assert.deepEqual(envois, []);
    assert.equal(ludavia.texteConfig(), '[1, ');
  } finally {
    await configurer({ serveur: {}, options: {} });
  }
});

test('la page est lisible en clair comme en sombre : aucun défaut d’accessibilité sérieux, couleurs du thème', async () => {
  await configurer({ serveur: { url: serveur.base, api_key: 'k' }, options: { mes_regions: ['Bretagne'] } });
  for (const theme of ['light', 'dark']) {
    // axe works on pages of a context of their own.
    const contexte = await ludavia.navigateur.newContext({ colorScheme: theme });
    const page = await contexte.newPage();
    await page.goto(`${ADRESSE}/regions`);
    await page.locator('.regionChk').first().waitFor();
    const resultat = await new AxeBuilder({ page }).analyze();
    const graves = resultat.violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
    assert.deepEqual(graves.map((v) => `${v.id} : ${v.nodes.map((n) => n.target).join(', ')}`), [], theme);
    // The dark look is not the light one with the system's defaults: the page paints its own.
    const fond = await page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    assert.equal(fond, theme === 'dark' ? 'rgb(18, 20, 23)' : 'rgb(243, 244, 246)');
    await contexte.close();
  }
});
