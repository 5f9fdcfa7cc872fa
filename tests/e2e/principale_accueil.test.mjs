// The main page as a daily tool: the opening and the dashboard first, the settings folded away
// under them with one save, the next opening announced and an opening followed step by step,
// and a page every user can read, in a light or a dark look.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
  await serveur.fermer();
  assert.equal(await ludavia.arreter(), 0);
});

async function poster(chemin, corps) {
  const r = await fetch(ADRESSE + chemin, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corps),
  });
  return { status: r.status, corps: await r.json() };
}

async function configurer(options, serveurCfg = { url: serveur.base, api_key: 'k' }) {
  assert.equal((await poster('/api/config', { serveur: serveurCfg, options })).status, 200);
}

// Chrome's user data folder under the program's home folder, one folder per profile.
function profilsChrome(dossiers) {
  const racine = join(ludavia.dossier, '.config', 'google-chrome');
  rmSync(racine, { recursive: true, force: true });
  const info = {};
  for (const dossier of dossiers) {
    mkdirSync(join(racine, dossier), { recursive: true });
    info[dossier] = { name: 'Nom ' + dossier, user_name: dossier.toLowerCase().replace(' ', '') + '@exemple.fr' };
  }
  writeFileSync(join(racine, 'Local State'), JSON.stringify({ profile: { info_cache: info } }));
}

// Contests retained on the triage page, as the opening takes them.
async function retenir(liste) {
  for (const c of liste) assert.equal((await poster('/api/decision', { ...c, decision: 'manuel' })).status, 200);
}
const social = (id, titre, lot) => concours(id, titre, lot, {
  principe: 'Aimez la page Facebook et commentez la publication', url_finale: 'https://www.facebook.com/jeu',
});

// A fresh browser context on the main page, the welcome guide already seen; `avant` runs in the
// page before its own script.
async function ouvrir(contexte = {}, avant = null) {
  await page?.context().close();
  const ctx = await ludavia.navigateur.newContext(contexte);
  page = await ctx.newPage();
  await page.addInitScript(() => {
    if (localStorage.getItem('ludavia_onboarded') === null) localStorage.setItem('ludavia_onboarded', '1');
  });
  if (avant) await page.addInitScript(avant);
  await page.goto(ADRESSE + '/');
  await chargee();
  return page;
}
// The loading ends with the dashboard, and the next opening is announced on its own.
const chargee = () => page.waitForFunction(() =>
  document.querySelector('#dashTiles .tuile') &&
  (document.querySelector('#histoBody tr') || !document.getElementById('histoVide').hidden) &&
  !/calcul en cours/.test(document.getElementById('prochaineOuverture').textContent));

const texte = (id) => page.locator('#' + id).innerText();
const ouverte = (id) => page.locator('#' + id).evaluate((d) => d.open);
const etatReglages = () => texte('etatReglages');
const boutonEnregistrer = () => page.getByRole('button', { name: '💾 Enregistrer les réglages' });

// Saves with the one button and returns the bodies posted to /api/config meanwhile.
async function enregistrer() {
  const envois = [];
  const noter = (r) => { if (r.url().endsWith('/api/config') && r.method() === 'POST') envois.push(r.postDataJSON()); };
  page.on('request', noter);
  const reponse = page.waitForResponse((r) => r.url().endsWith('/api/config') && r.request().method() === 'POST');
  await boutonEnregistrer().click();
  await reponse;
  await page.waitForFunction(() => document.getElementById('etatReglages').textContent === '✓ Réglages enregistrés');
  page.off('request', noter);
  return envois;
}

test("l'accueil commence par le travail du jour : l'ouverture et le tableau de bord, puis les réglages", async () => {
  await configurer({});
  for (const viewport of [{ width: 1220, height: 840 }, { width: 900, height: 640 }]) {
    await ouvrir({ viewport });
    const cadre = (selecteur) => page.locator(selecteur).boundingBox();
    const [actions, tableau, reglages, bouton] =
      await Promise.all(['#carteActions', '#carteTableau', '#reglages', '#bOuvrir'].map(cadre));
    const nom = `${viewport.width} × ${viewport.height}`;
    assert.ok(actions.y + actions.height <= tableau.y && tableau.y + tableau.height <= reglages.y, nom);
    // The button and what it would open are seen without scrolling.
    assert.ok(bouton.y + bouton.height <= viewport.height, `${nom} : bouton à ${bouton.y} px`);
    assert.ok(await page.locator('#prochaineOuverture').evaluate((e) =>
      e.getBoundingClientRect().bottom <= window.innerHeight), nom);
    // Read in the same order by a screen reader, and every setting lives in « ⚙️ Réglages ».
    assert.equal(await page.evaluate(() => {
      const [a, t, r] = ['carteActions', 'carteTableau', 'reglages'].map((id) => document.getElementById(id));
      return Boolean(a.compareDocumentPosition(t) & Node.DOCUMENT_POSITION_FOLLOWING) &&
        Boolean(t.compareDocumentPosition(r) & Node.DOCUMENT_POSITION_FOLLOWING);
    }), true, nom);
    assert.equal(await page.locator('#reglages > .entete-reglages h2').innerText(), '⚙️ Réglages');
    const horsReglages = await page.evaluate(() => [...document.querySelectorAll('main input, main select, main textarea')]
      .filter((c) => !c.closest('#reglages')).map((c) => c.id || c.className));
    assert.deepEqual(horsReglages, [], nom);
    assert.equal(await page.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth), true, nom);
  }
});

test("les cartes des réglages se replient, la page s'en souvient, et un champ refusé se montre quand même", async () => {
  await configurer({ taille_lot: 4 });
  await ouvrir({ viewport: { width: 1220, height: 840 } });
  const cartes = ['carteConnexion', 'carteNavigateur', 'carteFonctions'];
  for (const id of cartes) assert.equal(await ouverte(id), true, id);

  // The "ⓘ" of a card title shows its text; it does not fold the card.
  await page.locator('#carteFonctions summary .info').click();
  assert.equal(await ouverte('carteFonctions'), true);

  // A value typed before folding is still saved with the others.
  await page.fill('#taille_lot', '7');
  await page.locator('#carteNavigateur summary').click();
  await page.locator('#carteFonctions summary').focus();
  await page.keyboard.press('Enter');
  assert.deepEqual([await ouverte('carteNavigateur'), await ouverte('carteFonctions')], [false, false]);
  assert.ok(await page.locator('#taille_lot').isHidden());
  assert.ok(await page.locator('#filtre_valeur_min').isHidden());
  assert.equal((await enregistrer())[0].options.taille_lot, 7);

  // Another visit finds the cards as they were left, and their fields filled.
  await page.reload();
  await chargee();
  assert.deepEqual(await Promise.all(cartes.map(ouverte)), [true, false, false]);
  assert.equal(await page.locator('#taille_lot').inputValue(), '7');

  // A refused value in a folded card: the card opens on it.
  await page.locator('#carteNavigateur summary').click();
  await page.fill('#taille_lot', '0');
  await page.locator('#carteNavigateur summary').click();
  assert.equal(await ouverte('carteNavigateur'), false);
  await boutonEnregistrer().click();
  await page.waitForFunction(() => document.getElementById('carteNavigateur').open);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'taille_lot');
  assert.ok(await page.locator('#erreurTailleLot').isVisible());
  assert.equal(await etatReglages(), '● Modifications non enregistrées');
  assert.equal(ludavia.lireConfig().options.taille_lot, 7);

  // Unfolded again, they stay so; a stored list the page cannot read leaves every card open.
  await page.locator('#carteFonctions summary').click();
  await page.reload();
  await chargee();
  assert.deepEqual(await Promise.all(cartes.map(ouverte)), [true, true, true]);
  await page.evaluate(() => localStorage.setItem('ludavia_cartes_repliees', '{"carteConnexion": 1}'));
  await page.reload();
  await chargee();
  assert.deepEqual(await Promise.all(cartes.map(ouverte)), [true, true, true]);
});

test('un seul bouton enregistre toutes les cartes, et la barre dit si des modifications attendent', async () => {
  await configurer({ taille_lot: 3, mes_regions: ['Corse'] });
  await ouvrir({ viewport: { width: 900, height: 640 } });
  assert.equal(await page.getByRole('button', { name: /Enregistrer/ }).count(), 1);
  assert.equal(await etatReglages(), 'Tous vos réglages sont enregistrés.');

  // One change in each card.
  await page.fill('#serveur_api_key', 'nouvelle-clé');
  assert.equal(await etatReglages(), '● Modifications non enregistrées');
  await page.selectOption('#mode_ouverture', 'un');
  await page.check('.categorieChk[value="voyage"]');
  await page.check('.reseauChk[value="tiktok"]');

  // The bar and its button stay in view wherever the settings are scrolled to.
  for (const champ of ['#serveur_url', '#taille_lot', '#sites_exclus']) {
    await page.locator(champ).scrollIntoViewIfNeeded();
    const barre = await page.locator('.barre-enregistrement').boundingBox();
    assert.ok(barre.y >= 0 && barre.y + barre.height <= 640, `${champ} : barre à ${barre.y} px`);
    const [c, b] = await Promise.all([page.locator(champ).boundingBox(), barre]);
    assert.ok(c.y + c.height <= b.y || c.y >= b.y + b.height, `${champ} caché par la barre`);
  }

  const envois = await enregistrer();
  assert.equal(envois.length, 1);
  const o = ludavia.lireConfig().options;
  assert.deepEqual([ludavia.lireConfig().serveur.api_key, o.mode_ouverture, o.filtres_categories, o.reseaux_bloques, o.mes_regions],
    ['nouvelle-clé', 'un', ['voyage'], ['tiktok'], ['Corse']]);
  assert.equal(await page.locator('#etatReglages').evaluate((e) => e.className), 'enregistre');

  // A change undone is no change; a refused save leaves the changes waiting.
  await page.fill('#sites_exclus', 'a.example');
  assert.equal(await etatReglages(), '● Modifications non enregistrées');
  await page.fill('#sites_exclus', '');
  assert.equal(await etatReglages(), 'Tous vos réglages sont enregistrés.');
  await page.fill('#serveur_url', 'concours.exemple.fr');
  await boutonEnregistrer().click();
  await page.locator('#erreurServeurUrl').waitFor();
  assert.equal(await etatReglages(), '● Modifications non enregistrées');
  await page.fill('#serveur_url', serveur.base);
  assert.equal(await etatReglages(), 'Tous vos réglages sont enregistrés.');
});

test('quitter la page demande confirmation seulement quand des réglages ne sont pas enregistrés', async () => {
  await configurer({});
  await ouvrir();
  const dialogues = [];
  let reponse = 'dismiss';
  page.on('dialog', (d) => { dialogues.push(d.type()); d[reponse](); });
  // Clicks the header link; `part` tells whether the page is expected to go.
  const quitter = async (part) => {
    const question = dialogues.length;
    await page.getByRole('link', { name: '📦 Choix des lots →' }).click();
    if (part) {
      await page.waitForURL(ADRESSE + '/triage');
    } else {
      // The question comes first; a navigation would follow at once if it were let through.
      for (let i = 0; i < 100 && dialogues.length === question; i++) await page.waitForTimeout(30);
      await page.waitForTimeout(300);
    }
    return new URL(page.url()).pathname;
  };

  // Nothing changed: no question.
  assert.equal(await quitter(true), '/triage');
  await page.goBack();
  await chargee();
  assert.deepEqual(dialogues, []);

  await page.fill('#seuil_priorite_euros', '150');
  assert.equal(await quitter(false), '/');
  assert.deepEqual(dialogues, ['beforeunload']);
  assert.equal(await page.locator('#seuil_priorite_euros').inputValue(), '150');

  // Saved, the page can be left without a word.
  await enregistrer();
  assert.equal(await quitter(true), '/triage');
  assert.deepEqual(dialogues, ['beforeunload']);
  assert.equal(ludavia.lireConfig().options.seuil_priorite_euros, 150);

  // Changed again, the user may still choose to leave.
  await page.goBack();
  await chargee();
  await page.check('#assistant_actif');
  reponse = 'accept';
  assert.equal(await quitter(true), '/triage');
  assert.deepEqual(dialogues, ['beforeunload', 'beforeunload']);
});

test('« Prochaine ouverture » annonce ce que le bouton ouvrira et suit les réglages enregistrés', async () => {
  const liste = [
    concours(2101, 'Web un', 'Un téléviseur de 900 €'),
    concours(2102, 'Web deux', 'Un bon de 300 €'),
    concours(2103, 'Web trois', 'Un vélo de 500 €'),
    social(2104, 'Social un', 'Un casque de 200 €'),
    social(2105, 'Social deux', 'Une montre de 150 €'),
  ];
  serveur.servir(liste);
  profilsChrome(['Default', 'Profile 1', 'Profile 2']);
  await configurer({ taille_lot: 5 });
  const ligne = () => texte('prochaineOuverture');
  await ouvrir();
  assert.match(await ligne(), /^Prochaine ouverture : aucun concours à ouvrir pour l'instant/);
  assert.equal(await page.locator('#lienRetenir').getAttribute('href'), '/triage');

  await retenir(liste);
  await page.reload();
  await chargee();
  assert.equal(await ligne(), 'Prochaine ouverture : 5 concours (3 web, 2 réseaux sociaux)');
  // The page says what the program would open: the same figures.
  const prevu = await (await fetch(ADRESSE + '/api/ouverture/prochaine')).json();
  assert.deepEqual([prevu.concours, prevu.web, prevu.sociaux], [5, 3, 2]);

  // Each saved setting that changes the next opening changes the line, without a reload.
  const cas = [
    [async () => { await page.fill('#taille_lot', '2'); }, /^Prochaine ouverture : 2 concours \(/],
    [async () => {
      await page.fill('#taille_lot', '5');
      await page.check('#multi_profil_actif');
      await page.check('.profilChk[value="Default"]');
      await page.check('.profilChk[value="Profile 2"]');
    }, /^Prochaine ouverture : 5 concours \(3 web, 2 réseaux sociaux\), dans 2 profils : 10 onglets$/],
    [async () => {
      await page.uncheck('#multi_profil_actif');
      await page.fill('#social_par_jour', '1');
    }, /^Prochaine ouverture : 4 concours \(3 web, 1 réseau social\)\n?⚠️ 1 concours social reporté \(plafond sur 24 h atteint\)$/],
  ];
  for (const [changer, attendu] of cas) {
    await changer();
    await enregistrer();
    await page.waitForFunction((source) => new RegExp(source).test(document.getElementById('prochaineOuverture').innerText),
      attendu.source);
  }

  // A contest server that does not answer: the line says why instead of a figure.
  const ferme = await serveurConcours();
  await ferme.fermer();
  await configurer({ taille_lot: 5 }, { url: ferme.base, api_key: 'k' });
  await page.reload();
  await chargee();
  assert.match(await ligne(), /^⚠️ Prochaine ouverture inconnue : .*\S/);
  assert.equal(await page.locator('#prochaineOuverture').evaluate((e) => e.className), 'erreur');
  await configurer({});
});

// The program looks for Chrome in fixed places only; without it, pages go to the fake default
// browser. A machine with a real Chrome there would get real windows: the test stays out.
const CHROME_INSTALLE = existsSync('/usr/bin/google-chrome') &&
  'un vrai Chrome est installé : la page irait dans ses fenêtres';

// Keeps every state the opening message and its bar go through: [text, [value, max] or null].
function noterAvancement() {
  window.avancementVu = [];
  document.addEventListener('DOMContentLoaded', () => {
    const etat = document.getElementById('ouvertureEtat');
    const barre = document.getElementById('ouvertureProgression');
    const noter = () => {
      const vu = [etat.hidden ? '' : etat.textContent,
        barre.hidden ? null : [barre.getAttribute('value'), barre.getAttribute('max')]];
      if (JSON.stringify(window.avancementVu.at(-1)) !== JSON.stringify(vu)) window.avancementVu.push(vu);
    };
    new MutationObserver(noter).observe(etat, { childList: true, characterData: true, subtree: true, attributes: true });
    new MutationObserver(noter).observe(barre, { attributes: true });
  });
}

test("une ouverture dans trois profils montre « Profil k/3 · onglet i/6 » et une barre qui avance, puis le bilan", { skip: CHROME_INSTALLE }, async () => {
  const liste = [concours(2201, 'Premier jeu', 'Un robot de 400 €'), concours(2202, 'Second jeu', 'Un bon de 80 €')];
  serveur.servir(liste);
  profilsChrome(['Default', 'Profile 1', 'Profile 2', 'Profile 3']);
  await configurer({ taille_lot: 5, multi_profil_actif: true, profils_chrome: ['Default', 'Profile 1', 'Profile 3'] });
  await retenir(liste);
  await ouvrir({ viewport: { width: 900, height: 640 } }, noterAvancement);
  assert.equal(await texte('prochaineOuverture'), 'Prochaine ouverture : 2 concours (2 web), dans 3 profils : 6 onglets');
  const trace = join(ludavia.dossier, 'navigateur.txt');
  const avant = readFileSync(trace, 'utf8');

  // The contest server takes its time: the page first says what is being waited for.
  serveur.servir(liste, 700);
  await page.locator('#bOuvrir').click();
  await page.waitForFunction(() => !document.getElementById('bOuvrir').disabled &&
    /onglet/.test(document.getElementById('ouvertureEtat').textContent) &&
    document.getElementById('ouvertureProgression').hidden);
  const vus = await page.evaluate(() => window.avancementVu);

  assert.match(vus[0][0], /^Préparation de l'ouverture/);
  assert.deepEqual(vus[0][1], [null, null]);
  const etapes = vus.map(([t, barre]) => [/Profil (\d)\/(\d) · onglet (\d)\/(\d)$/.exec(t), barre])
    .filter(([m]) => m).map(([m, barre]) => ({ profil: +m[1], profils: +m[2], onglet: +m[3], onglets: +m[4], barre }));
  const resume = JSON.stringify(vus);
  assert.ok(etapes.every((e) => e.profils === 3 && e.onglets === 6), resume);
  // Every profile is seen at work, in order, the bar showing the tabs handed over so far.
  assert.deepEqual([...new Set(etapes.map((e) => e.profil))], [1, 2, 3], resume);
  assert.ok(etapes.every((e) => e.barre && e.barre[0] === String(e.onglet) && e.barre[1] === '6'), resume);
  assert.ok(etapes.every((e, i) => i === 0 || (e.onglet >= etapes[i - 1].onglet && e.profil >= etapes[i - 1].profil)), resume);
  assert.ok(etapes.some((e) => e.onglet > 0 && e.onglet < 6), resume);
  assert.equal(etapes.at(-1).onglet, 6, resume);

  // Then the summary, the bar gone, and the pages handed to each profile's turn.
  assert.deepEqual(vus.at(-1), ['2 concours ouverts dans 3 profils (6 onglets).', null]);
  assert.equal(await page.locator('#ouvertureEtat').evaluate((e) => e.className), 'fait');
  const lancees = readFileSync(trace, 'utf8').slice(avant.length).split('\n').filter(Boolean);
  assert.deepEqual(lancees, [1, 2, 3].flatMap(() => liste.map((c) => c.participation_url)));
  await page.waitForFunction(() => /aucun concours à ouvrir/.test(document.getElementById('prochaineOuverture').textContent));
  serveur.servir(liste);
});

test("une page ouverte pendant une ouverture la suit jusqu'au bout sans en lancer une autre", { skip: CHROME_INSTALLE }, async () => {
  const liste = [concours(2301, 'Jeu suivi', 'Un bon de 60 €'), concours(2302, 'Jeu suivi deux', 'Un bon de 70 €')];
  serveur.servir(liste);
  profilsChrome(['Default', 'Profile 1', 'Profile 2', 'Profile 3']);
  await configurer({ taille_lot: 5, multi_profil_actif: true, profils_chrome: ['Default', 'Profile 1', 'Profile 2', 'Profile 3'] });
  await retenir(liste);
  // Started from elsewhere; the page comes in while Chrome gets the tabs.
  const ouverture = poster('/api/ouvrir', {});
  for (let i = 0; i < 100; i++) {
    if ((await (await fetch(ADRESSE + '/api/ouverture/etat')).json()).en_cours) break;
    await new Promise((ok) => setTimeout(ok, 30));
  }
  await ouvrir();
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/ouvrir')) envois.push(r.url()); });
  await page.waitForFunction(() => /^Ouverture dans Chrome : Profil \d\/4 · onglet \d\/8$/.test(
    document.getElementById('ouvertureEtat').textContent));
  assert.ok(await page.locator('#bOuvrir').isDisabled());
  await page.locator('#bOuvrir').click({ force: true });
  assert.equal((await ouverture).status, 200);
  await page.waitForFunction(() => !document.getElementById('bOuvrir').disabled);
  assert.equal(await texte('ouvertureEtat'), 'Ouverture terminée : voyez les onglets de Chrome et le tableau de bord.');
  assert.deepEqual(envois, []);
});

// The violations of impact serious or critical, in a form that names what to fix.
async function violationsGraves() {
  const { violations } = await new AxeBuilder({ page }).analyze();
  return violations.filter((v) => v.impact === 'serious' || v.impact === 'critical')
    .map((v) => `${v.id} : ${v.nodes.map((n) => n.target.join(' ')).slice(0, 5).join(' | ')}`);
}

// The relative luminance of a computed CSS colour.
function luminance(couleur) {
  const [r, g, b] = couleur.match(/[\d.]+/g).slice(0, 3).map((c) => {
    const v = Number(c) / 255;
    return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

test("la page se lit en clair comme en sombre : aucune violation grave d'accessibilité, guide ouvert ou non", async () => {
  const liste = [
    concours(2401, "L'offre « spéciale » d'été", 'Un séjour de 1 500 €'),
    concours(2402, 'Jeu simple', 'Un mug'),
    concours(2403, 'Jeu raté', 'Un vélo de 300 €'),
  ];
  serveur.servir(liste);
  profilsChrome(['Default', 'Profile 1']);
  await configurer({ taille_lot: 5, mes_regions: ['Bretagne', 'Normandie'], filtre_valeur_min: 50,
    filtres_categories: ['voyage'], reseaux_bloques: ['tiktok'], seuil_priorite_euros: 300,
    multi_profil_actif: true, profils_chrome: ['Default'], sites_exclus: ['pub.example'] });
  for (const [id, statut] of [[2401, 'a_verifier'], [2402, 'valide'], [2403, 'non_participe']]) {
    assert.equal((await poster('/api/statut', { url: `https://annuaire.example/c/${id}`, statut })).status, 200);
  }
  await poster('/api/gagne', { participation_url: 'https://annuaire.example/c/2402', gagne: true });
  await retenir([concours(2404, 'Jeu retenu', 'Un livre')]);

  const fonds = {};
  for (const colorScheme of ['light', 'dark']) {
    await ouvrir({ viewport: { width: 1220, height: 840 }, colorScheme });
    assert.ok(await page.locator('#histoBody tr').count() >= 3);
    // Some states that only show after an action: a refused field, an unsaved change, a result.
    await page.fill('#taille_lot', '0');
    await boutonEnregistrer().click();
    await page.locator('#erreurTailleLot').waitFor();
    await page.locator('#bTesterConnexion').click();
    await page.waitForFunction(() => /^✅/.test(document.getElementById('resultatConnexion').textContent));
    assert.deepEqual(await violationsGraves(), [], colorScheme);

    await page.getByRole('link', { name: '❓ Aide' }).click();
    assert.deepEqual(await violationsGraves(), [], `${colorScheme}, guide ouvert`);
    await page.keyboard.press('Escape');

    fonds[colorScheme] = await page.evaluate(() => [getComputedStyle(document.body).backgroundColor,
      getComputedStyle(document.body).color, getComputedStyle(document.querySelector('.carte')).backgroundColor,
      getComputedStyle(document.getElementById('serveur_url')).backgroundColor]);
  }
  // Light text on dark backgrounds, fields included, when the system asks for it.
  const [fond, texteSombre, carte, champ] = fonds.dark.map(luminance);
  assert.ok(fond < 0.05 && carte < 0.05 && champ < 0.05 && texteSombre > 0.6, JSON.stringify(fonds.dark));
  const [fondClair, texteClair] = fonds.light.map(luminance);
  assert.ok(fondClair > 0.8 && texteClair < 0.05, JSON.stringify(fonds.light));
});
