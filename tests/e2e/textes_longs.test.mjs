import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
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

async function poster(chemin, corps) {
  const r = await fetch(ADRESSE + chemin, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corps),
  });
  assert.equal(r.status, 200, chemin);
}

// Words of 600 000 UTF-16 units without a space. The title is made of emoji behind an "é": a
// cut counted in units instead of characters would fall inside an emoji.
const LOT_GEANT = 'abcdefghij'.repeat(60_000);
const TITRE_GEANT = 'é' + '😀'.repeat(299_999) + 'é';
// Longer than a cut in units would allow, but a normal length in characters: shown whole.
const TITRE_EMOJI = 'Un calendrier de l’Avent ' + '🎁'.repeat(150);
const LISTE = [
  concours(7001, 'Un jeu ordinaire', LOT_GEANT),
  concours(7002, TITRE_GEANT, 'Un vélo de 300 €'),
  concours(7003, TITRE_EMOJI, 'Un mug'),
];

const FENETRES = [{ width: 1220, height: 840 }, { width: 900, height: 640 }];

// Opens `chemin` in a fresh context of the first window size, the welcome guide marked as seen.
async function ouvrir(chemin) {
  await page?.context().close();
  const ctx = await ludavia.navigateur.newContext({ viewport: FENETRES[0] });
  page = await ctx.newPage();
  await page.addInitScript(() => localStorage.setItem('ludavia_onboarded', '1'));
  await page.goto(ADRESSE + chemin, { waitUntil: 'commit' });
}

// A page laid out in one piece with a 600 000-character word took seconds, or never ended; cut
// texts show within a second on a quiet machine. A fresh context's start alone varies by
// hundreds of milliseconds on a slower or busy one: the bound leaves room for that.
const LIMITE_MS = 3000;

// Opens `chemin` and returns the time, from the start of the navigation, at which its `n` rows
// are laid out and the next frame has been painted: the best of up to three loads, as a page
// that hangs on a long text is slow every time.
async function mesurer(chemin, selecteur, n) {
  let meilleur = Infinity;
  for (let essai = 0; essai < 3 && meilleur >= 1000; essai++) {
    meilleur = Math.min(meilleur, await mesurerUneFois(chemin, selecteur, n));
  }
  return meilleur;
}

async function mesurerUneFois(chemin, selecteur, n) {
  await ouvrir(chemin);
  await page.waitForFunction(([selecteur, n]) => {
    const trs = document.querySelectorAll(selecteur);
    // The size asked for forces the layout of the rows.
    return trs.length === n && [...trs].every((tr) => tr.getBoundingClientRect().height > 0);
  }, [selecteur, n], { polling: 'raf', timeout: 20_000 });
  return page.evaluate(() => new Promise((ok) =>
    requestAnimationFrame(() => setTimeout(() => ok(performance.now()), 0))));
}

// The text an element shows and the tooltip that goes with it, if any.
const affiche = (element) => element.evaluate((e) => {
  const porteur = e.closest('[title]') || e.querySelector('[title]');
  return { texte: e.textContent.trim(), titre: porteur ? porteur.title : null, bienForme: e.textContent.isWellFormed() };
});

// A cut text: a beginning of the whole text and « … », short enough to lay out at once, whole
// in the tooltip.
function verifierCoupe({ texte, titre, bienForme }, entier, nom) {
  assert.ok(texte.endsWith('…'), `${nom} : ${texte.slice(-20)}`);
  assert.ok(texte.length > 1 && texte.length < 2000, `${nom} : ${texte.length} caractères montrés`);
  assert.ok(entier.startsWith(texte.slice(0, -1)), `${nom} : le début montré n'est pas celui du texte`);
  assert.ok(bienForme, `${nom} : un emoji coupé en deux`);
  assert.ok(titre === entier, `${nom} : infobulle de ${titre?.length} caractères au lieu de ${entier.length}`);
}

// Every cell's content stays within the cell, and the page has no horizontal scroll, at both
// window sizes.
async function verifierMiseEnPage(selecteurCellules) {
  for (const fenetre of FENETRES) {
    await page.setViewportSize(fenetre);
    const debordements = await page.locator(selecteurCellules).evaluateAll((tds) => tds.filter((td) => {
      const cadre = td.getBoundingClientRect();
      return [...td.querySelectorAll('*')].concat([td]).some((e) => {
        const r = e.getBoundingClientRect();
        return r.left + Math.max(r.width, e.scrollWidth) > cadre.right + 1;
      });
    }).map((td) => td.textContent.slice(0, 40)));
    assert.deepEqual(debordements, [], `${fenetre.width}×${fenetre.height}`);
    assert.ok(await page.evaluate(() =>
      document.documentElement.scrollWidth <= document.documentElement.clientWidth), `${fenetre.width} px`);
  }
}

test('choix des lots : un mot de 600 000 caractères est coupé à l’affichage, la page s’affiche en moins de trois secondes et renvoie le texte entier', async () => {
  await poster('/api/config', { serveur: { url: serveur.base, api_key: 'k' }, options: {} });
  serveur.servir(LISTE);
  const ms = await mesurer('/triage', '#triBody tr', 3);
  console.log(`choix des lots affiché en ${Math.round(ms)} ms`);
  assert.ok(ms < LIMITE_MS, `${Math.round(ms)} ms`);

  const ligne = (id) => page.locator('#triBody tr', { has: page.locator(`button[data-url$="/c/${id}"]`) });
  verifierCoupe(await affiche(ligne(7001).locator('td.lot')), LOT_GEANT, 'lot');
  verifierCoupe(await affiche(ligne(7002).locator('.titre')), TITRE_GEANT, 'titre');
  assert.deepEqual(await affiche(ligne(7003).locator('.titre')), { texte: TITRE_EMOJI, titre: null, bienForme: true });
  await verifierMiseEnPage('#triBody td');

  // The decision sends back the texts as received, and the row drawn again is cut again.
  const envoi = page.waitForRequest((r) => r.url().endsWith('/api/decision'));
  await ligne(7001).getByRole('button', { name: '🚫 Non merci' }).click();
  const { titre, lot, decision } = (await envoi).postDataJSON();
  assert.ok(titre === 'Un jeu ordinaire' && lot === LOT_GEANT && decision === 'aucune', `lot de ${lot.length} caractères`);
  await page.locator('#toast.visible').waitFor();
  assert.equal(await page.locator('#toast').innerText(), 'Décision enregistrée');
  verifierCoupe(await affiche(ligne(7001).locator('td.lot')), LOT_GEANT, 'lot après le choix');
});

test('accueil : le tableau de bord coupe un titre et un lot de 600 000 caractères et s’affiche en moins de trois secondes', async () => {
  // A region name of the settings is shown in their summary.
  await poster('/api/config', { serveur: { url: serveur.base, api_key: 'k' }, options: { mes_regions: ['Bretagne', LOT_GEANT] } });
  serveur.servir(LISTE);
  for (const id of [7001, 7002]) {
    await poster('/api/statut', { url: `https://annuaire.example/c/${id}`, statut: 'a_verifier' });
  }
  const ms = await mesurer('/', '#histoBody tr', 2);
  console.log(`accueil affiché en ${Math.round(ms)} ms`);
  assert.ok(ms < LIMITE_MS, `${Math.round(ms)} ms`);

  const ligne = (id) => page.locator('#histoBody tr', { has: page.locator(`.trophee[data-url$="/c/${id}"]`) });
  verifierCoupe(await affiche(ligne(7001).locator('td.lot')), LOT_GEANT, 'lot');
  verifierCoupe(await affiche(ligne(7002).locator('td').first()), TITRE_GEANT, 'titre');
  verifierCoupe(await affiche(page.locator('#filtreRegionsResume')), '2 région(s) : Bretagne, ' + LOT_GEANT, 'régions');
  await verifierMiseEnPage('#histoBody td');
});

// The program looks for Chrome in fixed places only; a machine with a real Chrome there would
// get real windows: the test stays out.
const CHROME_INSTALLE = existsSync('/usr/bin/google-chrome') &&
  'un vrai Chrome est installé : la page irait dans ses fenêtres';

test('accueil : le message d’ouverture qui cite un titre de 600 000 caractères est coupé, le titre entier en infobulle', { skip: CHROME_INSTALLE }, async () => {
  // Retained, but without any web address: the message names it. Letters only, unlike emoji,
  // give the line no place to break.
  const sansAdresse = concours(7004, LOT_GEANT, 'Un livre', { participation_url: 'annuaire:7004' });
  serveur.servir([...LISTE, sansAdresse]);
  await poster('/api/decision', { ...sansAdresse, decision: 'manuel' });
  await ouvrir('/');
  await page.locator('#dashTiles .tuile').first().waitFor();
  const etat = page.locator('#ouvertureEtat');
  await page.locator('#bOuvrir').click();
  await page.waitForFunction(() => !document.getElementById('bOuvrir').disabled &&
    document.getElementById('ouvertureEtat').textContent.includes('adresse web'));
  // The message, then the link to the triage page.
  const { texte, titre } = await etat.evaluate((e) => {
    const porteur = e.querySelector('[title]') || e.closest('[title]');
    return { texte: e.firstChild.textContent, titre: porteur ? porteur.title : null };
  });
  assert.match(texte, /concours sans adresse web valide laissé de côté : abcdefghij.*…$/);
  assert.ok(texte.length < 2000, `${texte.length} caractères montrés`);
  assert.ok(titre?.startsWith(texte.slice(0, -1)) && titre.endsWith(`laissé de côté : ${LOT_GEANT}.`),
    `infobulle de ${titre?.length} caractères`);
  for (const fenetre of FENETRES) {
    await page.setViewportSize(fenetre);
    assert.ok(await etat.evaluate((e) => e.scrollWidth <= e.clientWidth &&
      document.documentElement.scrollWidth <= document.documentElement.clientWidth), `${fenetre.width} px`);
  }
});
