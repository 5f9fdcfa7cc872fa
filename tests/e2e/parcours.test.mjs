// A new user's first day, through the pages alone: the guide, the server and key, the connection
// test, the save, the triage, the validation, back home and the first opening.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { demarrer, ADRESSE } from './programme.mjs';
import { serveurConcours, concours } from './serveur_concours.mjs';

let ludavia;
let serveur;

before(async () => {
  ludavia = await demarrer();
  serveur = await serveurConcours();
});
after(async () => {
  await serveur.fermer();
  assert.equal(await ludavia.arreter(), 0);
});

// Without Chrome in its fixed places, the program hands pages to the fake default browser; a
// machine with a real Chrome would get real windows.
const CHROME_INSTALLE = existsSync('/usr/bin/google-chrome') &&
  'un vrai Chrome est installé : la page irait dans ses fenêtres';

const LISTE = [
  concours(3101, 'Grand jeu de Noël', 'Un vélo électrique de 1 200 €'),
  concours(3102, 'Jeu de la rentrée', 'Une tablette de 329 €'),
  concours(3103, 'Quiz des régions', 'Un panier garni de 90 €'),
];

test('du premier lancement à la première ouverture, en suivant les pages', { skip: CHROME_INSTALLE }, async () => {
  serveur.servir(LISTE);
  const contexte = await ludavia.navigateur.newContext({ viewport: { width: 1220, height: 840 } });
  const page = await contexte.newPage();
  await page.goto(ADRESSE + '/');

  // The guide comes by itself and starts with the server.
  const guide = page.locator('#aideOverlay');
  await guide.waitFor({ state: 'visible' });
  assert.match(await guide.locator('li').first().innerText(),
    /^Renseignez l'adresse du serveur et votre clé API, puis cliquez « 🔌 Tester la connexion »/);
  await page.getByRole('button', { name: "C'est parti !" }).click();
  await guide.waitFor({ state: 'hidden' });
  assert.equal(await page.evaluate(() => document.activeElement.id), 'serveur_url');
  assert.match(await page.locator('#prochaineOuverture').innerText(), /^Pour commencer, renseignez l'adresse du serveur/);

  // The server and the key, tried, then saved with the one button.
  await page.locator('#serveur_url').fill(serveur.base);
  await page.locator('#serveur_api_key').fill('ma-cle');
  assert.equal(await page.locator('#etatReglages').innerText(), '● Modifications non enregistrées');
  await page.getByRole('button', { name: '🔌 Tester la connexion' }).click();
  await page.locator('#resultatConnexion.reussi').waitFor();
  await page.getByRole('button', { name: '💾 Enregistrer les réglages' }).click();
  await page.waitForFunction(() => document.getElementById('etatReglages').textContent === '✓ Réglages enregistrés');
  const { url, api_key: cle } = ludavia.lireConfig().serveur;
  assert.deepEqual([url, cle], [serveur.base, 'ma-cle']);

  // Nothing is retained yet: the page points to the triage.
  const versTri = page.locator('#lienRetenir');
  await versTri.waitFor();
  await versTri.click();
  await page.waitForURL(ADRESSE + '/triage');

  // Every contest is suggested; one click stores the suggestions.
  const bandeau = page.locator('#texteSuggestions');
  await page.waitForFunction(() => /^💡 3 suggestions à valider$/.test(document.getElementById('texteSuggestions').textContent));
  await page.getByRole('button', { name: '✅ Valider toutes les suggestions affichées' }).click();
  await page.waitForFunction(() => document.getElementById('toast').textContent === '3 décisions enregistrées');
  assert.equal(await page.locator('#bandeauSuggestions').isHidden(), true, await bandeau.innerText());
  assert.match(await page.locator('#triStats [data-filtre="retenus"]').innerText(), /^3 retenus$/);

  // Back home, the next opening holds them; one click opens them in the browser.
  await page.getByRole('link', { name: "← Retour à l'accueil" }).click();
  await page.waitForURL(ADRESSE + '/');
  await page.waitForFunction(() => document.getElementById('prochaineOuverture').textContent ===
    'Prochaine ouverture : 3 concours (3 web)');
  const trace = join(ludavia.dossier, 'navigateur.txt');
  const avant = readFileSync(trace, 'utf8');
  await page.getByRole('button', { name: '🌐 Ouvrir dans Chrome' }).click();
  await page.locator('#ouvertureEtat.fait').waitFor({ timeout: 30_000 });
  const lancees = readFileSync(trace, 'utf8').slice(avant.length).split('\n').filter(Boolean);
  assert.deepEqual(lancees.toSorted(), LISTE.map((c) => c.participation_url).toSorted());
  await page.waitForFunction(() => /aucun concours à ouvrir/.test(document.getElementById('prochaineOuverture').textContent));
  await contexte.close();
});
