// The triage page in light and dark, at the two window sizes the program opens with: readable
// (axe finds no serious or critical fault), nothing spilling out of its column or over another.
// With LUDAVIA_CAPTURES set to a folder, the page is also saved there as images to look at.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';
import AxeBuilder from '@axe-core/playwright';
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

const jour = (decalage) => {
  const d = new Date();
  d.setDate(d.getDate() + decalage);
  return `${d.getDate()}/${d.getMonth() + 1}/${d.getFullYear()}`;
};

// A list as the contest server gives it: long titles, amounts up to millions, social and web
// contests, places, closing days, stored answers, suggestions and stored decisions.
const LISTE = [
  concours(9001, 'Grand jeu anniversaire : tentez de remporter une maison individuelle de plain-pied avec jardin arboré et piscine chauffée',
    'Une maison d’une valeur de 2 450 000 €', { url_finale: 'https://www.organisateur-immobilier.example/jeu', date_fin: jour(0) }),
  concours(9002, 'Likez et partagez notre publication Instagram pour gagner', 'Un chèque de 12500000 €', { date_fin: jour(1) }),
  concours(9003, 'Places pour le concert à Saint-Étienne', 'Deux places pour le concert', { date_fin: jour(12),
    reponses: 'Question 1 : la réponse est « Lyon »\nQuestion 2 : 1998' }),
  concours(9004, 'Jeu-concours de la fête des mères', 'Un robot pâtissier de 649 €', { url_finale: 'https://boutique.example/jeu' }),
  concours(9005, 'Quiz de l’été', 'Un séjour d’une semaine pour deux personnes en Corse, vols compris, d’une valeur de 1500 €',
    { url_finale: 'https://voyages.example/quiz', date_fin: jour(30) }),
  concours(9006, 'Abonnez-vous à notre chaîne YouTube', 'Une console de jeux', { date_fin: jour(3) }),
  concours(9007, 'Tirage au sort du printemps', 'Un bon d’achat de 50 €', { url_finale: 'https://www.exclu.example/jeu' }),
  concours(9008, 'Concours photo des lecteurs', 'Un appareil photo hybride de 1 299 €', { url_finale: 'https://photo.example/concours' }),
  concours(9009, 'Jeu sans adresse', 'Un livre dédicacé', { participation_url: 'annuaire:9009' }),
];

async function ouvrir(taille, schema) {
  await page?.context().close();
  const contexte = await ludavia.navigateur.newContext({ viewport: taille, colorScheme: schema });
  page = await contexte.newPage();
  await page.goto(`${ADRESSE}/triage`);
  await page.locator('#triBody tr').first().waitFor();
  await page.locator('#triBody:not([aria-busy])').waitFor({ state: 'attached' });
  await page.locator('#filtresActifs').waitFor();
}

// What spills out of its cell or over the next one, and whether the page scrolls sideways.
const debordements = () => page.evaluate(() => {
  const fautes = [];
  for (const td of document.querySelectorAll('#triBody td')) {
    const cadre = td.getBoundingClientRect();
    for (const e of [td, ...td.querySelectorAll('*')]) {
      const r = e.getBoundingClientRect();
      if (r.width && (r.left < cadre.left - 1 || r.left + Math.max(r.width, e.scrollWidth) > cadre.right + 1)) {
        fautes.push(`${td.className} : ${e.textContent.slice(0, 30)}`);
      }
    }
  }
  // Boxes of the toolbar that overlap each other.
  const boites = [...document.querySelectorAll('header > *, .barre > * > *, .outils > *, #bandeauSuggestions > *')]
    .filter((e) => e.getClientRects().length);
  for (const [i, a] of boites.entries()) {
    for (const b of boites.slice(i + 1)) {
      if (a.contains(b) || b.contains(a)) continue;
      const ra = a.getBoundingClientRect();
      const rb = b.getBoundingClientRect();
      if (ra.left < rb.right - 1 && rb.left < ra.right - 1 && ra.top < rb.bottom - 1 && rb.top < ra.bottom - 1) {
        fautes.push(`chevauchement : ${a.textContent.slice(0, 20)} / ${b.textContent.slice(0, 20)}`);
      }
    }
  }
  if (document.documentElement.scrollWidth > document.documentElement.clientWidth) fautes.push('défilement horizontal');
  return fautes;
});

test('clair et sombre, à 1220 × 840 et 900 × 640 : lisible, sans défaut grave pour axe, rien ne déborde', async () => {
  await fetch(`${ADRESSE}/api/config`, {
    method: 'POST', headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ serveur: { url: serveur.base, api_key: 'k' },
      options: { sites_exclus: ['exclu.example'], filtre_valeur_min: 20, mes_regions: ['Bretagne', 'Normandie'], seuil_priorite_euros: 1000 } }),
  });
  serveur.servir(LISTE);
  for (const [c, decision] of [[LISTE[3], 'manuel'], [LISTE[5], 'aucune']]) {
    await fetch(`${ADRESSE}/api/decision`, {
      method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify({ ...c, decision }),
    });
  }
  const fonds = {};
  for (const schema of ['light', 'dark']) {
    for (const taille of [{ width: 1220, height: 840 }, { width: 900, height: 640 }]) {
      await ouvrir(taille, schema);
      const nom = `${schema === 'dark' ? 'sombre' : 'clair'} ${taille.width}×${taille.height}`;
      // A row is current, as after a move with the keyboard.
      await page.keyboard.press('ArrowDown');
      assert.deepEqual(await debordements(), [], nom);
      const { violations } = await new AxeBuilder({ page }).analyze();
      const graves = violations.filter((v) => v.impact === 'serious' || v.impact === 'critical');
      assert.deepEqual(graves.map((v) => `${v.id} : ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`), [], nom);
      fonds[schema] = await page.evaluate(() => [document.body, document.querySelector('main')]
        .map((e) => getComputedStyle(e).backgroundColor).concat(getComputedStyle(document.body).color));
      if (process.env.LUDAVIA_CAPTURES) {
        await page.screenshot({ path: join(process.env.LUDAVIA_CAPTURES, `triage-${nom.replace(/[ ×]/g, '-')}.png`) });
      }
    }
  }
  // Dark is dark: a dark page and card, light text.
  const clarte = (c) => { const [r, g, b] = c.match(/\d+/g).map(Number); return (r + g + b) / 3; };
  assert.ok(fonds.dark.slice(0, 2).every((c) => clarte(c) < 60) && clarte(fonds.dark[2]) > 180, JSON.stringify(fonds));
  assert.ok(fonds.light.slice(0, 2).every((c) => clarte(c) > 230) && clarte(fonds.light[2]) < 60, JSON.stringify(fonds));
});
