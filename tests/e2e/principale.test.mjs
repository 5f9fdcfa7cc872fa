import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, isAbsolute, join } from 'node:path';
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

// The extension folder shipped beside the packaged program, as the user must give it to Chrome.
const DOSSIER_EXTENSION = join(realpathSync(dirname(process.env.LUDAVIA_EXE)), 'extension');
const ETAPES_EXTENSION = "💡 Pour installer l'extension compagnon : ouvrez chrome://extensions, activez le " +
  "« Mode développeur », cliquez « Charger l'extension non empaquetée » et choisissez le dossier :";
const FIN_EXTENSION = 'Épinglez-la, puis utilisez Ctrl+Shift+F sur un formulaire de concours.';

const RESEAUX = ['facebook', 'instagram', 'twitter', 'tiktok', 'snapchat', 'youtube', 'autre'];

async function poster(chemin, corps) {
  const r = await fetch(ADRESSE + chemin, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corps),
  });
  return { status: r.status, corps: await r.json() };
}

async function configurer(options, serveurCfg = { url: serveur.base, api_key: 'k' }) {
  const doc = options === undefined ? { serveur: serveurCfg } : { serveur: serveurCfg, options };
  assert.equal((await poster('/api/config', doc)).status, 200);
}

// Values the program refuses to save can only reach the page through a file written by hand.
function ecrireConfig(options) {
  writeFileSync(join(ludavia.donnees, 'config.json'),
    JSON.stringify({ serveur: { url: serveur.base, api_key: 'k' }, options }, null, 2));
}

// Chrome's user data folder under the program's home folder: one folder per profile, and the
// names and accounts in "Local State". Without a list, no Chrome data at all.
function profilsChrome(profils) {
  const racine = join(ludavia.dossier, '.config', 'google-chrome');
  rmSync(racine, { recursive: true, force: true });
  if (!profils) return;
  const info = {};
  for (const { dossier, email = '' } of profils) {
    mkdirSync(join(racine, dossier), { recursive: true });
    info[dossier] = { name: 'Nom ' + dossier, user_name: email };
  }
  writeFileSync(join(racine, 'Local State'), JSON.stringify({ profile: { info_cache: info } }));
}

// Opens the main page in a fresh browser context and waits for its loading to end (the
// dashboard is its last step). The welcome guide is marked as seen.
async function ouvrir(contexte = {}) {
  await page?.context().close();
  const ctx = await ludavia.navigateur.newContext(contexte);
  page = await ctx.newPage();
  await page.addInitScript(() => localStorage.setItem('ludavia_onboarded', '1'));
  await page.addInitScript(noterToasts);
  await page.goto(ADRESSE + '/');
  await chargee();
  return page;
}

// Keeps every message the toast shows, in order: the toast hides on the timer of an earlier
// message, so a message that comes late in that time may be gone before a look at the page.
function noterToasts() {
  window.toastsVus = [];
  document.addEventListener('DOMContentLoaded', () => {
    const boite = document.getElementById('toast');
    new MutationObserver(() => {
      if (boite.classList.contains('visible')) window.toastsVus.push(boite.textContent);
    }).observe(boite, { childList: true, characterData: true, subtree: true, attributes: true });
  });
}
const oublierToasts = () => page.evaluate(() => { window.toastsVus = []; });
const chargee = () => page.waitForFunction(() =>
  document.querySelector('#dashTiles .tuile') &&
  (document.querySelector('#histoBody tr') || !document.getElementById('histoVide').hidden));

const valeur = (id) => page.locator('#' + id).inputValue();
const cochee = (id) => page.locator('#' + id).isChecked();
const cochees = (classe) => page.locator(`.${classe}:checked`).evaluateAll((cs) => cs.map((c) => c.value));
const texte = (id) => page.locator('#' + id).innerText();

// Waits until the toast has shown `message`, and forgets the messages up to that one.
async function attendreToast(message) {
  await page.waitForFunction((m) => {
    const i = window.toastsVus.indexOf(m);
    if (i >= 0) window.toastsVus.splice(0, i + 1);
    return i >= 0;
  }, message);
}

// Clicks « 💾 Enregistrer les réglages » and returns config.json as the program wrote it.
async function enregistrer() {
  const reponse = page.waitForResponse((r) => r.url().endsWith('/api/config') && r.request().method() === 'POST');
  await oublierToasts();
  await page.getByRole('button', { name: '💾 Enregistrer les réglages' }).click();
  await reponse;
  await attendreToast('Configuration enregistrée');
  return ludavia.lireConfig();
}

test("le guide s'ouvre une demi-seconde après la première visite, « C'est parti ! », Échap ou le voile le ferment pour de bon et « ❓ Aide » le rouvre", async () => {
  await configurer({});
  await page?.context().close();
  page = await (await ludavia.navigateur.newContext()).newPage();
  // Notes, on the page's own clock, when the guide shows.
  await page.addInitScript(() => {
    new MutationObserver(() => {
      const g = document.getElementById('aideOverlay');
      if (g && !g.hidden && !window.guideMontre) window.guideMontre = performance.now();
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  const guide = page.locator('#aideOverlay');
  await page.goto(ADRESSE + '/');
  await guide.waitFor({ state: 'visible', timeout: 3000 });
  // The script asks for the configuration as soon as it has run.
  const delai = await page.evaluate(() => window.guideMontre -
    performance.getEntriesByType('resource').find((r) => r.name.endsWith('/api/config')).startTime);
  assert.ok(delai >= 480 && delai < 2000, `montré ${delai} ms après le démarrage du script`);
  assert.equal(await guide.locator('h2').innerText(), 'Bienvenue sur Ludavia 👋');
  assert.match(await guide.innerText(), /Participez aux jeux-concours en 4 étapes :/);
  // A new user starts with the connection, then sorts, validates and opens.
  assert.deepEqual(await guide.locator('li').allInnerTexts(), [
    "Renseignez l'adresse du serveur et votre clé API, puis cliquez « 🔌 Tester la connexion » et « 💾 Enregistrer les réglages » — dans « ⚙️ Réglages », en bas de cette page.",
    'Triez les concours — ouvrez « 📦 Choix des lots », cliquez « 🔄 Récupérer les nouveaux jeux » et choisissez ceux à jouer (✅ Retenu) ou à ignorer (🚫 Non merci).',
    'Validez votre sélection.',
    "Lancez l'ouverture — revenez ici et cliquez « 🌐 Ouvrir dans Chrome », en haut de la page : les concours retenus s'ouvrent pour que vous participiez.",
  ]);
  assert.deepEqual(await guide.locator('li b').allInnerTexts(),
    ["Renseignez l'adresse du serveur et votre clé API", 'Triez les concours', 'Validez', "Lancez l'ouverture"]);
  // The guide holds the focus: the page under the veil cannot be reached.
  assert.equal(await page.evaluate(() => document.activeElement.id), 'aideFermer');
  await page.keyboard.press('Tab');
  assert.ok(await page.evaluate(() => document.getElementById('aideOverlay').contains(document.activeElement) ||
    document.activeElement === document.body));
  // A click inside the box keeps it open.
  await guide.locator('ol').click();
  assert.ok(await guide.isVisible());

  await page.getByRole('button', { name: "C'est parti !" }).click();
  assert.ok(await guide.isHidden());
  assert.equal(await page.evaluate(() => localStorage.getItem('ludavia_onboarded')), '1');

  await page.reload();
  await chargee();
  await page.waitForTimeout(1200);
  assert.ok(await guide.isHidden());
  // « ❓ Aide » opens it again; Escape, and a click on the veil beside the box, close it, and
  // the focus goes back where it was.
  for (const fermer of [() => page.keyboard.press('Escape'), () => page.mouse.click(5, 5)]) {
    await page.getByRole('link', { name: '❓ Aide' }).click();
    assert.ok(await guide.isVisible());
    await fermer();
    assert.ok(await guide.isHidden());
    assert.equal(await page.evaluate(() => document.activeElement.id), 'lienAide');
  }
  // Closed in any way, it does not open by itself again.
  await page.evaluate(() => localStorage.removeItem('ludavia_onboarded'));
  await page.reload();
  await guide.waitFor({ state: 'visible', timeout: 3000 });
  await page.keyboard.press('Escape');
  assert.ok(await guide.isHidden());
  await page.reload();
  await chargee();
  await page.waitForTimeout(1200);
  assert.ok(await guide.isHidden());
});

test("« C'est parti ! » mène un nouvel utilisateur à l'adresse du serveur, même dans une carte repliée", async () => {
  await configurer({}, { url: '', api_key: '' });
  await page?.context().close();
  page = await (await ludavia.navigateur.newContext()).newPage();
  await page.addInitScript(() => localStorage.setItem('ludavia_cartes_repliees', '["carteConnexion"]'));
  await page.goto(ADRESSE + '/');
  const guide = page.locator('#aideOverlay');
  await guide.waitFor({ state: 'visible', timeout: 3000 });
  await chargee();
  assert.equal(await page.locator('#carteConnexion').evaluate((d) => d.open), false);
  await page.getByRole('button', { name: "C'est parti !" }).click();
  assert.equal(await page.locator('#carteConnexion').evaluate((d) => d.open), true);
  assert.equal(await page.evaluate(() => document.activeElement.id), 'serveur_url');
  assert.ok(await page.locator('#serveur_url').isVisible());
  // The next-opening line says the same and leads to the same field.
  assert.match(await texte('prochaineOuverture'), /^Pour commencer, renseignez l'adresse du serveur et votre clé API/);
  await page.locator('#serveur_url').blur();
  await page.evaluate(() => window.scrollTo(0, 0));
  await page.locator('#lienPremierReglage').click();
  assert.equal(await page.evaluate(() => document.activeElement.id), 'serveur_url');
  await configurer({});
});

test('la page a ses cartes, ses champs et leurs textes', async () => {
  await configurer({});
  await ouvrir();
  assert.equal(await page.title(), 'Mes Concours');
  const titres = await page.locator('main h2').evaluateAll((hs) => hs.map((h) => h.firstChild.textContent));
  assert.deepEqual(titres, ['Actions', '📊 Tableau de bord', '⚙️ Réglages', 'Connexion au serveur', 'Navigateur', '⭐ Fonctions']);
  assert.deepEqual(await page.locator('.bloc h3').allInnerTexts(), ['Assistant de remplissage automatique',
    'Priorité aux lots à fort enjeu', 'Filtres avancés', 'Multi-profil (usage familial)']);
  assert.equal(await page.locator('#serveur_api_key').getAttribute('type'), 'password');
  assert.deepEqual(await page.locator('#mode_ouverture option').evaluateAll((os) => os.map((o) => [o.value, o.text])),
    [['un', 'Un seul onglet à la fois'], ['lot', "Plusieurs onglets d'un coup"]]);
  const cases = (classe) => page.locator('.' + classe).evaluateAll((cs) =>
    cs.map((c) => [c.value, c.closest('label').textContent.trim()]));
  assert.deepEqual(await cases('categorieChk'), [['high-tech', 'High-tech'], ['voyage', 'Voyage'],
    ['maison', 'Maison'], ['mode', 'Mode / beauté'], ['loisirs', 'Loisirs'], ['argent', 'Argent / bons']]);
  assert.deepEqual(await cases('reseauChk'), [['facebook', 'Facebook'], ['instagram', 'Instagram'],
    ['twitter', 'X (Twitter)'], ['tiktok', 'TikTok'], ['snapchat', 'Snapchat'], ['youtube', 'YouTube'],
    ['autre', 'Autres actions sociales']]);
  assert.equal(await page.locator('#reseaux_bloques_box .reseauChk').count(), 7);
  assert.equal(await texte('tailleLotHint'), 'Jusqu’à 20 onglets à la fois');
  assert.equal(await page.getByRole('link', { name: '(gérer →)' }).getAttribute('href'), '/regions');
  assert.equal(await page.locator('.alerte').innerText(), "⚠️ Attention, risque de bannissement DÉFINITIF : participer à un grand nombre de concours (« J'aime », partage, commentaire) en peu de temps peut entraîner une suspension, voire un bannissement définitif et irréversible de votre compte Facebook, Instagram, X, etc. Espacez fortement vos participations sociales et n'en enchaînez jamais trop d'affilée.");
  assert.deepEqual(await page.locator('.alerte b').allInnerTexts(),
    ['Attention, risque de bannissement DÉFINITIF :', 'suspension, voire un bannissement définitif et irréversible']);
  assert.deepEqual(await page.locator('.astuce').allInnerTexts(), [
    `${ETAPES_EXTENSION}\n${DOSSIER_EXTENSION}\n📋 Copier le chemin\n${FIN_EXTENSION}`,
    '💡 Au-dessus de ce montant, le concours est marqué ⚡ prioritaire et remonté en haut de la file. Définissez un seuil pour activer la priorisation.',
    "💡 Les filtres s'appliquent à la génération de la file de tri. Aucun filtre actif (tous les concours).",
    "💡 4 profils maximum. Chaque profil ouvre tous les concours de l'ouverture : 5 concours dans 4 profils font 20 onglets.",
  ]);
  assert.equal(await page.locator('#bOuvrir').innerText(), '🌐 Ouvrir dans Chrome');
  assert.deepEqual(await page.locator('#histoTable th').evaluateAll((ths) => ths.map((t) => t.textContent)),
    ['Concours', 'Lot', 'Profil', 'Statut', 'Date', '🏆']);
  // Every tooltip is a hover text on an "ⓘ" sign.
  const bulles = await page.locator('.info').evaluateAll((is) => is.map((i) => [i.textContent, i.title]));
  assert.ok(bulles.length >= 14 && bulles.every(([signe, bulle]) => signe === 'ⓘ' && bulle.length > 0));
  assert.ok(bulles.some(([, b]) => b === 'Ne proposer que les catégories cochées. Vide = toutes.'));
  // The page speaks to the user as « vous », in its texts as in its hover texts.
  const tout = await page.evaluate(() => document.body.innerText + '\n' +
    [...document.querySelectorAll('[title]')].map((e) => e.title).join('\n'));
  assert.deepEqual(tout.match(/(?<![\p{L}'’])(tu|te|toi|ton|ta|tes)(?![\p{L}])/giu) ?? [], []);
  assert.doesNotMatch(tout, /(?<![\p{L}])(coche|décoche)(?![\p{L}])/iu);
  // French words and French quotes; "lot" is the prize, the batch is an opening.
  assert.deepEqual(tout.match(/\b(dashboard|autofill|interface)\b|en rafale|["“”]/gi) ?? [], []);
  assert.deepEqual(tout.match(/taille du lot|(par|en|d'un|prochain) lot\b|\(lot\)/gi) ?? [], []);
});

test('sans section options, la page montre ses valeurs par défaut et enregistre chaque clé, dans l’ordre', async () => {
  await configurer(undefined, { url: serveur.base, api_key: 'clé-é', jeton: 'gardé' });
  await ouvrir();
  assert.equal(await valeur('serveur_url'), serveur.base);
  assert.equal(await valeur('serveur_api_key'), 'clé-é');
  assert.deepEqual(
    [await valeur('depuis_jours'), await valeur('mode_ouverture'), await valeur('taille_lot'),
      await valeur('social_par_jour'), await valeur('profil_chrome'), await valeur('sites_exclus'),
      await valeur('seuil_priorite_euros'), await valeur('seuil_social_euros'), await valeur('filtre_valeur_min')],
    ['3', 'lot', '5', '10', '', '', '', '', '']);
  assert.equal(await cochee('limite_sociale_active'), true);
  assert.equal(await cochee('multi_profil_actif'), false);
  assert.equal(await cochee('assistant_actif'), false);
  assert.deepEqual(await cochees('reseauChk'), []);
  assert.deepEqual(await cochees('categorieChk'), []);
  assert.equal(await texte('filtreRegionsResume'), 'Toutes acceptées');

  const ecrite = await enregistrer();
  assert.deepEqual(Object.keys(ecrite), ['serveur', 'options']);
  assert.deepEqual(ecrite.serveur, { url: serveur.base, api_key: 'clé-é', jeton: 'gardé' });
  const attendues = {
    depuis_jours: 3, navigateur: 'chrome', profil_chrome: '', multi_profil_actif: false, profils_chrome: [],
    mode_ouverture: 'lot', taille_lot: 5, reseaux_bloques: [], exclure_reseaux_sociaux: false,
    limite_sociale_active: true, social_par_jour: 10, sites_exclus: [], assistant_actif: false,
    seuil_priorite_euros: 0, seuil_social_euros: 0, filtre_valeur_min: 0, filtres_categories: [],
  };
  assert.deepEqual(Object.keys(ecrite.options), Object.keys(attendues));
  assert.deepEqual(ecrite.options, attendues);
  // The file keeps non-ASCII text as it is.
  assert.match(ludavia.texteConfig(), /"clé-é"/);
});

test('un enregistrement garde les autres clés à leur place et écrit les champs saisis', async () => {
  await configurer({ mes_regions: ['Corse'], seuil_valeur_euros: 80, taille_lot: 4, inconnue: { a: 1 },
    filtre_categorie: 'maison', filtres_categories: ['voyage'] });
  await ouvrir();
  await page.fill('#serveur_url', '  https://autre.example/  ');
  await page.fill('#depuis_jours', '45');
  await page.selectOption('#mode_ouverture', 'un');
  await page.check('#assistant_actif');
  await page.uncheck('#limite_sociale_active');
  await page.fill('#seuil_priorite_euros', '155');
  await page.fill('#seuil_social_euros', '12.9');
  await page.fill('#sites_exclus', 'a.example, b.example\n\n   c.example   \n,');
  await page.check('.reseauChk[value="youtube"]');
  await page.check('.reseauChk[value="facebook"]');
  let ecrite = await enregistrer();
  const o = ecrite.options;
  assert.deepEqual(Object.keys(o).slice(0, 5), ['mes_regions', 'seuil_valeur_euros', 'taille_lot', 'inconnue', 'filtres_categories']);
  assert.deepEqual([o.mes_regions, o.seuil_valeur_euros, o.inconnue], [['Corse'], 80, { a: 1 }]);
  assert.equal('filtre_categorie' in o, false);
  // The address is kept without the spaces around it.
  assert.equal(ecrite.serveur.url, 'https://autre.example/');
  assert.deepEqual(
    [o.depuis_jours, o.mode_ouverture, o.assistant_actif, o.limite_sociale_active, o.taille_lot,
      o.seuil_priorite_euros, o.seuil_social_euros, o.sites_exclus, o.reseaux_bloques, o.filtres_categories],
    [45, 'un', true, false, 4, 155, 12, ['a.example', 'b.example', 'c.example'], ['facebook', 'youtube'], ['voyage']]);

  // The social cap is brought into 1 to 200; an empty field saves the default.
  for (const [saisi, enregistre] of [['500', 200], ['0', 1], ['-3', 1], ['', 10], ['37', 37]]) {
    await page.fill('#social_par_jour', saisi);
    ecrite = await enregistrer();
    assert.equal(ecrite.options.social_par_jour, enregistre, `saisi « ${saisi} »`);
  }
});

test('les anciennes règles : tous les réseaux bloqués et la catégorie unique', async () => {
  const cas = [
    { options: { exclure_reseaux_sociaux: true, filtre_categorie: 'voyage' }, reseaux: RESEAUX, categories: ['voyage'] },
    { options: { reseaux_bloques: null, exclure_reseaux_sociaux: 1, filtres_categories: null, filtre_categorie: 'maison' },
      reseaux: RESEAUX, categories: ['maison'] },
    { options: { reseaux_bloques: ['tiktok'], exclure_reseaux_sociaux: true, filtres_categories: ['argent', 'mode'], filtre_categorie: 'voyage' },
      reseaux: ['tiktok'], categories: ['mode', 'argent'] },
    { options: { reseaux_bloques: [], exclure_reseaux_sociaux: true, filtres_categories: [], filtre_categorie: 'voyage' },
      reseaux: [], categories: [] },
  ];
  for (const { options, reseaux, categories } of cas) {
    const nom = JSON.stringify(options);
    await configurer(options);
    await ouvrir();
    assert.deepEqual(await cochees('reseauChk'), reseaux, nom);
    assert.deepEqual(await cochees('categorieChk'), categories, nom);
    const o = (await enregistrer()).options;
    assert.deepEqual(o.reseaux_bloques, reseaux, nom);
    assert.equal(o.exclure_reseaux_sociaux, false, nom);
    assert.deepEqual(o.filtres_categories, categories, nom);
    assert.equal('filtre_categorie' in o, false, nom);
  }
});

const REFUS = '⚠️ Configuration non enregistrée : corrigez le champ signalé.';
const MESSAGE_LOT = 'Nombre de concours par ouverture invalide : choisissez un nombre entre 1 et 20.';
const MESSAGE_ADRESSE = 'Adresse du serveur invalide : indiquez une adresse complète commençant par http:// ou https://.';
const ERREUR_DU_CHAMP = { taille_lot: 'erreurTailleLot', serveur_url: 'erreurServeurUrl' };

// What the user sees at a field: the message under it (null when none) and a red outline.
async function signalement(champ) {
  const zone = page.locator('#' + ERREUR_DU_CHAMP[champ]);
  const rouge = await page.locator('#' + champ).evaluate((c) => {
    const [r, g, b] = getComputedStyle(c).borderTopColor.match(/\d+/g).map(Number);
    return c.getAttribute('aria-invalid') === 'true' && r > 180 && g < 90 && b < 90;
  });
  return { message: await zone.isVisible() ? await zone.innerText() : null, rouge };
}

// Clicks `declencheur` (the first "💾 Enregistrer" by default) and checks that the save is
// refused at `champ`, which showed nothing before, without a request, config.json unchanged.
async function refuse(champ, message, declencheur = page.locator('button.enregistrer').first()) {
  assert.deepEqual(await signalement(champ), { message: null, rouge: false }, 'avant le clic');
  const avant = ludavia.texteConfig();
  const envois = [];
  const noter = (r) => { if (r.method() === 'POST') envois.push(new URL(r.url()).pathname); };
  page.on('request', noter);
  await oublierToasts();
  await declencheur.click();
  await attendreToast(REFUS);
  await page.waitForTimeout(200);
  page.off('request', noter);
  const saisie = `saisie « ${await page.locator('#' + champ).inputValue()} »`;
  assert.deepEqual(await signalement(champ), { message, rouge: true }, saisie);
  assert.deepEqual(envois, [], saisie);
  assert.equal(ludavia.texteConfig(), avant, saisie);
}

test('la taille du lot : une valeur stockée se montre telle quelle, et une saisie hors de 1 à 20 est refusée au champ', async () => {
  for (const [stockee, montree] of [[50, '50'], [null, '5'], ['abc', ''], [12, '12'], [0, '0']]) {
    ecrireConfig({ taille_lot: stockee });
    await ouvrir();
    assert.equal(await valeur('taille_lot'), montree, `taille_lot ${stockee}`);
    assert.deepEqual(await signalement('taille_lot'), { message: null, rouge: false });
  }
  // An unreadable stored value shows as an empty field, saved as 5.
  ecrireConfig({ taille_lot: 'abc' });
  await ouvrir();
  assert.equal((await enregistrer()).options.taille_lot, 5);

  // A stored 50 is not quietly changed: the save says what to fix.
  ecrireConfig({ taille_lot: 50 });
  await ouvrir();
  await refuse('taille_lot', MESSAGE_LOT);
  assert.equal(await valeur('taille_lot'), '50');

  const champ = page.locator('#taille_lot');
  for (const saisi of ['25', '0', '-1', '2.5', '21']) {
    await champ.fill(saisi);
    // Typing clears the earlier message; the value stays as typed until the save.
    assert.deepEqual(await signalement('taille_lot'), { message: null, rouge: false }, `saisi « ${saisi} »`);
    assert.equal(await valeur('taille_lot'), saisi);
    await refuse('taille_lot', MESSAGE_LOT);
  }
  // Not a whole number the field can read, or a number written in a way no user means.
  for (const saisi of ['1e', '1e1']) {
    await champ.fill('');
    await champ.pressSequentially(saisi);
    await refuse('taille_lot', MESSAGE_LOT);
  }

  for (const [saisi, enregistre] of [['20', 20], ['1', 1], ['', 5], ['17', 17]]) {
    await champ.fill(saisi);
    assert.equal((await enregistrer()).options.taille_lot, enregistre, `saisi « ${saisi} »`);
  }
  assert.deepEqual(await signalement('taille_lot'), { message: null, rouge: false });
});

test("l'adresse du serveur : vide ou complète en http(s), sinon refusée au champ, y compris avant une ouverture", async () => {
  await configurer({ taille_lot: 3 });
  await ouvrir();
  const champ = page.locator('#serveur_url');
  for (const saisie of ['concours.exemple.fr', 'ftp://concours.exemple.fr', 'http://', 'https:///chemin',
    'http//concours.exemple.fr', 'javascript:alert(1)', 'https://concours exemple.fr', 'http:concours.exemple.fr']) {
    await champ.fill(saisie);
    await refuse('serveur_url', MESSAGE_ADRESSE);
  }
  // Both fields wrong: each says so.
  await page.fill('#taille_lot', '0');
  await champ.fill('concours.exemple.fr');
  await refuse('serveur_url', MESSAGE_ADRESSE);
  assert.deepEqual(await signalement('taille_lot'), { message: MESSAGE_LOT, rouge: true });
  await page.fill('#taille_lot', '4');

  // « 🌐 Ouvrir dans Chrome » saves first: a refused field means nothing is opened.
  await champ.fill('www.concours.exemple.fr');
  await refuse('serveur_url', MESSAGE_ADRESSE, page.locator('#bOuvrir'));
  assert.ok(await page.locator('#bOuvrir').isEnabled());
  assert.ok(await page.locator('#ouvertureEtat').isHidden());

  for (const [saisie, enregistree] of [['', ''], ['  http://127.0.0.1:8080/api  ', 'http://127.0.0.1:8080/api'],
    ['HTTPS://Concours.Exemple.fr/liste?x=1', 'HTTPS://Concours.Exemple.fr/liste?x=1'], [serveur.base, serveur.base]]) {
    await champ.fill(saisie);
    assert.equal((await enregistrer()).serveur.url, enregistree, `saisie « ${saisie} »`);
  }
  assert.equal(ludavia.lireConfig().options.taille_lot, 4);
});

test("un refus du programme s'affiche au champ qu'il nomme, et disparaît au prochain enregistrement réussi", async () => {
  await configurer({ taille_lot: 3 });
  await ouvrir();
  // The page's own checks pass; the program receives what the page would never send.
  const falsifier = (modifier) => page.route('**/api/config', (route) => {
    if (route.request().method() !== 'POST') return route.continue();
    return route.continue({ postData: modifier(route.request().postDataJSON()) });
  });
  const envoyerFalsifie = async () => {
    const reponse = page.waitForResponse((r) => r.url().endsWith('/api/config') && r.request().method() === 'POST');
    await oublierToasts();
    await page.locator('button.enregistrer').first().click();
    const r = await reponse;
    return { status: r.status(), corps: await r.json() };
  };
  const avant = ludavia.texteConfig();

  for (const [champ, modifier] of [
    ['taille_lot', (doc) => JSON.stringify({ ...doc, options: { ...doc.options, taille_lot: 50 } })],
    ['serveur_url', (doc) => JSON.stringify({ ...doc, serveur: { ...doc.serveur, url: 'concours.exemple.fr' } })],
  ]) {
    await falsifier(modifier);
    const { status, corps } = await envoyerFalsifie();
    assert.equal(status, 400);
    assert.equal(corps.champ, champ);
    await attendreToast(REFUS);
    assert.deepEqual(await signalement(champ), { message: corps.message, rouge: true });
    assert.ok(corps.message.length > 10);
    await page.unroute('**/api/config');
  }
  assert.equal(ludavia.texteConfig(), avant);

  // A refusal that names no field is shown with the program's reason.
  await falsifier(() => '[1, 2]');
  assert.equal((await envoyerFalsifie()).status, 400);
  await attendreToast('⚠️ Configuration non enregistrée : La configuration doit être un objet JSON.');
  await page.unroute('**/api/config');

  // The fields were not edited: the successful save is what clears their messages.
  assert.equal((await enregistrer()).options.taille_lot, 3);
  for (const champ of ['taille_lot', 'serveur_url']) {
    assert.deepEqual(await signalement(champ), { message: null, rouge: false }, champ);
  }
});

test('sans clé API, un avertissement suit le champ pendant la saisie', async () => {
  const montre = async () => {
    const avertissement = page.locator('#avertissementCle');
    return (await avertissement.isVisible()) ? avertissement.innerText() : null;
  };
  const TEXTE = '⚠️ Sans clé API, le serveur de concours refusera probablement la liste.';
  for (const [cle, attendu] of [['', TEXTE], ['   ', TEXTE], ['k', null]]) {
    await configurer({}, { url: serveur.base, api_key: cle });
    await ouvrir();
    assert.equal(await montre(), attendu, `clé « ${cle} »`);
  }
  await configurer({}, { url: serveur.base });
  await ouvrir();
  assert.equal(await montre(), TEXTE);
  await page.locator('#serveur_api_key').pressSequentially('a');
  assert.equal(await montre(), null);
  await page.locator('#serveur_api_key').press('Backspace');
  assert.equal(await montre(), TEXTE);
  await page.fill('#serveur_api_key', 'clé');
  assert.equal((await enregistrer()).serveur.api_key, 'clé');
  assert.equal(await montre(), null);
});

test('« Tester la connexion » interroge le serveur avec les champs tels que saisis, sans rien enregistrer', async () => {
  // The stored address leads nowhere; the typed one is the contest server.
  const ferme = await serveurConcours();
  await ferme.fermer();
  await configurer({ depuis_jours: 3 }, { url: ferme.base, api_key: 'ancienne' });
  await ouvrir();
  const avant = ludavia.texteConfig();
  const bouton = page.locator('#bTesterConnexion');
  const resultat = page.locator('#resultatConnexion');
  assert.equal(await bouton.innerText(), '🔌 Tester la connexion');
  assert.equal(await resultat.getAttribute('role'), 'status');
  const envois = [];
  page.on('request', (r) => { if (r.method() === 'POST') envois.push([new URL(r.url()).pathname, r.postDataJSON()]); });
  const couleur = () => resultat.evaluate((e) => getComputedStyle(e).color);

  serveur.servir([concours(1501, 'Un', 'Un mug'), concours(1502, 'Deux', 'Un vélo'), concours(1503, 'Trois', '')], 1200);
  await page.fill('#serveur_url', `  ${serveur.base}  `);
  await page.fill('#serveur_api_key', 'nouvelle');
  await page.fill('#depuis_jours', '7');
  await bouton.click();
  await page.waitForFunction(() => document.getElementById('resultatConnexion').textContent === 'Test en cours…');
  assert.ok(await bouton.isDisabled());
  await page.waitForFunction(() => !document.getElementById('bTesterConnexion').disabled);
  assert.equal(await resultat.innerText(), '✅ 3 concours disponibles');
  const vert = await couleur();
  assert.deepEqual(envois, [['/api/tester-connexion', { url: serveur.base, api_key: 'nouvelle', depuis_jours: 7 }]]);

  // An empty window goes as null; a server that does not answer is told in French, in red.
  await page.fill('#serveur_url', ferme.base);
  await page.fill('#depuis_jours', '');
  await bouton.click();
  await page.waitForFunction(() => !document.getElementById('bTesterConnexion').disabled &&
    !document.getElementById('resultatConnexion').textContent.startsWith('Test en cours'));
  assert.match(await resultat.innerText(), /Serveur injoignable/);
  assert.equal(envois[1][1].depuis_jours, null);
  const rouge = await couleur();
  assert.notEqual(rouge, vert);

  // A request the program cannot even send.
  await page.fill('#serveur_url', '');
  await bouton.click();
  await page.waitForFunction(() => !document.getElementById('bTesterConnexion').disabled &&
    !document.getElementById('resultatConnexion').textContent.startsWith('Test en cours'));
  const texteErreur = await resultat.innerText();
  assert.match(texteErreur, /adresse/i);
  assert.doesNotMatch(texteErreur, /\b(error|invalid|failed|host)\b/i);
  assert.equal(await couleur(), rouge);

  assert.equal(ludavia.texteConfig(), avant);
  assert.deepEqual(envois.map(([chemin]) => chemin), Array(3).fill('/api/tester-connexion'));
  serveur.servir([]);
});

test('les profils Chrome : sélecteur, cases multi-profil, textes échappés et quatre au plus', async () => {
  profilsChrome([
    { dossier: 'Default', email: 'moi@exemple.fr' },
    { dossier: 'Profile 1' },
    { dossier: 'Profile 2', email: 'a<b>&c@x.fr' },
    { dossier: 'Profile <i>&3' },
    { dossier: 'Profile 4', email: `q"u'@x.fr` },
    { dossier: 'Guest Profile' },
  ]);
  await configurer({ profil_chrome: 'Profile 2', multi_profil_actif: true, profils_chrome: ['Profile 4', 'Default'] });
  await ouvrir();
  const options = await page.locator('#profil_chrome option').evaluateAll((os) => os.map((o) => [o.value, o.text]));
  assert.deepEqual(options, [
    ['', 'Profil par défaut'],
    ['Default', 'Default — moi@exemple.fr'],
    ['Profile 1', 'Profile 1'],
    ['Profile 2', 'Profile 2 — a<b>&c@x.fr'],
    ['Profile 4', `Profile 4 — q"u'@x.fr`],
    ['Profile <i>&3', 'Profile <i>&3'],
  ]);
  assert.equal(await valeur('profil_chrome'), 'Profile 2');
  assert.equal(await page.locator('#profilsMulti b, #profilsMulti i, #profil_chrome i').count(), 0);
  assert.deepEqual(await page.locator('#profilsMulti label').allInnerTexts(),
    options.slice(1).map(([, t]) => t));
  assert.deepEqual(await cochees('profilChk'), ['Default', 'Profile 4']);
  assert.equal(await cochee('multi_profil_actif'), true);

  await page.check('.profilChk[value="Profile <i>&3"]');
  await page.check('.profilChk[value="Profile 1"]');
  await page.selectOption('#profil_chrome', 'Profile <i>&3');
  const ecrite = await enregistrer();
  const debut = Date.now();
  assert.deepEqual(ecrite.options.profils_chrome, ['Default', 'Profile 1', 'Profile 4', 'Profile <i>&3']);
  assert.equal(ecrite.options.profil_chrome, 'Profile <i>&3');

  // A fifth box is refused. Its message takes the toast at once, but goes when the first
  // message's time is up.
  await page.waitForTimeout(1000);
  await page.locator('.profilChk[value="Profile 2"]').click();
  assert.equal(await page.locator('.profilChk[value="Profile 2"]').isChecked(), false);
  assert.equal(await page.locator('#toast').textContent(), '4 profils maximum');
  assert.equal(await page.locator('#toast.visible').count(), 1);
  await page.waitForTimeout(Math.max(0, debut + 2700 - Date.now()));
  assert.equal(await page.locator('#toast.visible').count(), 0);
  assert.deepEqual(await cochees('profilChk'), ['Default', 'Profile 1', 'Profile 4', 'Profile <i>&3']);
});

test('sans profil Chrome, seul « Profil par défaut » reste, et un profil disparu est oublié', async () => {
  profilsChrome(null);
  await configurer({ profil_chrome: 'Profile 9', multi_profil_actif: true, profils_chrome: ['Profile 9'] });
  await ouvrir();
  assert.deepEqual(await page.locator('#profil_chrome option').allTextContents(), ['Profil par défaut']);
  assert.equal(await valeur('profil_chrome'), '');
  assert.equal(await texte('profilsMulti'), 'Aucun profil Chrome détecté.');
  const o = (await enregistrer()).options;
  assert.equal(o.profil_chrome, '');
  assert.deepEqual(o.profils_chrome, []);
});

test('les indices suivent les filtres, le seuil de priorité et les régions', async () => {
  await configurer({ filtre_valeur_min: 150, filtres_categories: ['voyage'], mes_regions: ['Bretagne', 'Normandie'] });
  await ouvrir();
  assert.equal(await texte('tipEffetFiltres'), 'Filtres actifs : valeur ≥ 150 €, catégorie « voyage », 2 région(s).');
  assert.equal(await texte('filtreRegionsResume'), '2 région(s) : Bretagne, Normandie');
  assert.equal(await texte('tipNbPrioritaires'), 'Définissez un seuil pour activer la priorisation.');

  await page.fill('#seuil_priorite_euros', '300');
  assert.equal(await texte('tipNbPrioritaires'), 'Seuil actuel : 300 €.');
  await page.fill('#seuil_priorite_euros', '0');
  assert.equal(await texte('tipNbPrioritaires'), 'Définissez un seuil pour activer la priorisation.');
  await page.check('.categorieChk[value="maison"]');
  await page.fill('#filtre_valeur_min', '');
  assert.equal(await texte('tipEffetFiltres'), 'Filtres actifs : catégorie « voyage, maison », 2 région(s).');

  await configurer({});
  await ouvrir();
  assert.equal(await texte('tipEffetFiltres'), 'Aucun filtre actif (tous les concours).');
  await page.fill('#filtre_valeur_min', '20');
  assert.equal(await texte('tipEffetFiltres'), 'Filtres actifs : valeur ≥ 20 €.');
});

test("l'astuce de l'extension montre le dossier livré avec le programme, et « 📋 Copier le chemin » le copie", async () => {
  await configurer({});
  await ouvrir({ permissions: ['clipboard-read', 'clipboard-write'] });
  const chemin = await texte('dossierExtension');
  assert.equal(chemin, DOSSIER_EXTENSION);
  assert.ok(isAbsolute(chemin) && basename(chemin) === 'extension', chemin);
  assert.ok(existsSync(join(chemin, 'manifest.json')), chemin);
  assert.ok(await page.locator('#extensionIntrouvable').isHidden());
  const presse = () => page.evaluate(() => navigator.clipboard.readText());
  const zones = await page.locator('textarea').count();

  // Through the clipboard API, then through a selected text when that API is refused: the
  // temporary text box goes, and the focus comes back to the button.
  const cas = [
    { nom: 'presse-papiers', refus: false, toast: 'Chemin copié', copie: chemin },
    { nom: 'API refusée', refus: true, toast: 'Chemin copié', copie: chemin },
    { nom: 'copie impossible', refus: true, sansCopie: true,
      toast: '⚠️ Copie impossible : sélectionnez le chemin et copiez-le vous-même (Ctrl+C).', copie: 'avant' },
  ];
  for (const c of cas) {
    await page.reload();
    await chargee();
    await page.evaluate(() => navigator.clipboard.writeText('avant'));
    await page.evaluate(({ refus, sansCopie }) => {
      if (refus) navigator.clipboard.writeText = () => Promise.reject(new DOMException('refus', 'NotAllowedError'));
      if (sansCopie) document.execCommand = () => false;
    }, c);
    await oublierToasts();
    await page.click('#bCopierDossier');
    await attendreToast(c.toast);
    assert.equal(await presse(), c.copie, c.nom);
    assert.equal(await page.locator('textarea').count(), zones, c.nom);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'bCopierDossier', c.nom);
  }
});

test("l'astuce de l'extension suit la réponse du programme", async () => {
  await configurer({});
  await ouvrir();
  const cas = [
    // The path is shown as text, whatever it holds.
    { nom: 'chemin Windows avec balises', reponse: { dossier: 'C:\\Program Files\\<b>Ludavia</b> & Cie\\extension', present: true },
      etapes: true, chemin: 'C:\\Program Files\\<b>Ludavia</b> & Cie\\extension', message: null },
    { nom: 'dossier sans extension', reponse: { dossier: '/opt/ludavia/extension', present: false },
      etapes: false, message: "⚠️ Dossier de l'extension introuvable : réinstallez Ludavia." },
    { nom: 'pas de réponse', reponse: null, etapes: true, chemin: '',
      message: "⚠️ Dossier de l'extension inconnu : Ludavia ne répond pas, rechargez la page." },
  ];
  for (const c of cas) {
    await page.unrouteAll();
    await page.route('**/api/extension', (route) => (c.reponse
      ? route.fulfill({ json: c.reponse }) : route.abort()));
    await page.reload();
    await chargee();
    assert.equal(await page.locator('#etapesExtension').isVisible(), c.etapes, c.nom);
    if (c.etapes) {
      assert.equal(await page.locator('#dossierExtension').textContent(), c.chemin, c.nom);
      assert.equal(await page.locator('#dossierExtension b').count(), 0, c.nom);
      assert.equal(await page.locator('#bCopierDossier').isVisible(), c.chemin !== '', c.nom);
    }
    const message = page.locator('#extensionIntrouvable');
    assert.equal(await message.isVisible() ? await message.innerText() : null, c.message, c.nom);
  }
  await page.unrouteAll();
});

// Today's date of the stored UTC times, as the dashboard shows it.
function aujourdhuiUtc() {
  const d = new Date().toISOString();
  return `${d.slice(8, 10)}/${d.slice(5, 7)}/${d.slice(0, 4)}`;
}

// The tiles as lines of text; the thousands separator may be any kind of space.
const tuiles = () => page.locator('#dashTiles .tuile').evaluateAll((ts) =>
  ts.map((t) => t.innerText.replace(/[\u00a0\u202f]/g, ' ').split('\n')));

// Each history row as [title, prize, profile, status badge, date].
const lignesHisto = () => page.locator('#histoBody tr').evaluateAll((trs) => trs.map((tr) =>
  [0, 1, 2].map((i) => tr.cells[i].innerText.trim())
    .concat([tr.querySelector('.badge').innerText, tr.cells[4].innerText.trim()])));

test('le tableau de bord : vide, puis les participations avec leurs textes tels quels, leurs statuts en mots et le trophée', async () => {
  await configurer({});
  await ouvrir();
  assert.deepEqual(await page.locator('#stats .puce').allInnerTexts(), ["Rien ouvert pour l'instant"]);
  assert.deepEqual(await tuiles(), [['0', 'Concours suivis'], ['0', 'Validés'], ['0', 'À vérifier'], ['🏆 0', 'Lots gagnés']]);
  assert.equal(await page.locator('#histoBody tr').count(), 0);
  assert.equal(await texte('histoVide'), "Aucune participation pour l'instant.");

  // Three contests reported by the companion extension: their rows come from the contest list.
  const drole = "https://annuaire.example/c/901?nom=l'été&x=<1>";
  serveur.servir([
    concours(901, `L'offre "spéciale" <b>gratuite</b> & co`, '<i>Un séjour</i> & 1500 €', { participation_url: drole }),
    concours(902, 'Jeu simple', 'Un mug'),
    concours(903, 'Jeu raté', ''),
  ]);
  for (const [url, statut] of [['https://annuaire.example/c/903', 'non_participe'],
    ['https://annuaire.example/c/902', 'valide'], [drole, 'a_verifier']]) {
    assert.deepEqual(await poster('/api/statut', { url, statut }), { status: 200, corps: { ok: true } });
  }

  // Far from Greenwich, so that the local date differs from the stored UTC date.
  const timezoneId = new Date().getUTCHours() < 12 ? 'Etc/GMT+12' : 'Etc/GMT-14';
  const jour = aujourdhuiUtc();
  await ouvrir({ timezoneId });
  const puces = await page.locator('#stats .puce').allInnerTexts();
  assert.equal(puces[0], '3 suivi(s)');
  assert.equal(await page.locator('#stats .puce b').first().innerText(), '3');
  assert.deepEqual(puces.slice(1).sort(), ['Participé : 1', 'Pas participé : 1', 'À vérifier : 1']);
  assert.deepEqual(await tuiles(), [['3', 'Concours suivis'], ['1', 'Validés'], ['1', 'À vérifier'], ['🏆 0', 'Lots gagnés']]);
  assert.ok(await page.locator('#histoVide').isHidden());

  const lignes = await lignesHisto();
  const parTitre = Object.fromEntries(lignes.map((l) => [l[0], l.slice(1)]));
  assert.equal(lignes.length, 3);
  assert.ok([jour, aujourdhuiUtc()].includes(parTitre['Jeu simple'][3]), parTitre['Jeu simple'][3]);
  const date = parTitre['Jeu simple'][3];
  assert.deepEqual(parTitre, {
    [`L'offre "spéciale" <b>gratuite</b> & co`]: ['<i>Un séjour</i> & 1500 €', '—', 'À vérifier', date],
    'Jeu simple': ['Un mug', '—', 'Participé', date],
    'Jeu raté': ['', '—', 'Pas participé', date],
  });
  assert.equal(await page.locator('#histoBody b, #histoBody i').count(), 0);
  assert.deepEqual(await page.locator('#histoBody .badge').evaluateAll((bs) => bs.map((b) => b.className).sort()),
    ['badge ambre', 'badge rouge', 'badge vert']);

  // The trophy sends back the address exactly as received, and the dashboard follows: the
  // count of won prizes and their total value, "~" when a value in it is an estimate.
  const trophee = (titre) => page.locator('#histoBody tr', { hasText: titre }).locator('.trophee');
  assert.equal(await trophee('spéciale').getAttribute('data-url'), drole);
  const opacite = () => page.evaluate(() =>
    getComputedStyle(document.querySelector('#histoBody .trophee[data-url*="901"]')).opacity);
  // Clicks a trophy and waits for the dashboard refresh that follows.
  const basculer = async (titre) => {
    const fin = page.waitForResponse((r) => r.url().endsWith('/api/historique'));
    await trophee(titre).click();
    await fin;
    await page.waitForTimeout(100);
  };
  assert.ok(Number(await opacite()) < 0.5);
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/gagne')) envois.push(r.postDataJSON()); });
  await basculer('spéciale');
  assert.deepEqual((await tuiles())[3], ['🏆 1', 'Lots gagnés', '1 500 € gagnés']);
  assert.deepEqual(envois, [{ participation_url: drole, gagne: true }]);
  assert.equal(await opacite(), '1');
  assert.equal(await page.locator('#histoBody .trophee.allume').count(), 1);
  // A mug has no stated value: the total becomes an estimate.
  await basculer('Jeu simple');
  assert.deepEqual((await tuiles())[3], ['🏆 2', 'Lots gagnés', '~1 530 € gagnés']);

  await page.reload();
  await chargee();
  assert.deepEqual((await tuiles())[3], ['🏆 2', 'Lots gagnés', '~1 530 € gagnés']);
  assert.equal(await opacite(), '1');
  await basculer('spéciale');
  assert.deepEqual((await tuiles())[3], ['🏆 1', 'Lots gagnés', '~30 € gagnés']);
  assert.ok(Number(await opacite()) < 0.5);
  await basculer('Jeu simple');
  assert.deepEqual((await tuiles())[3], ['🏆 0', 'Lots gagnés']);
  assert.equal(await page.locator('#histoBody .trophee.allume').count(), 0);
  const historique = await (await fetch(ADRESSE + '/api/historique')).json();
  assert.equal(historique.lignes.find((l) => l.participation_url === drole).gagne, 0);
});

test("« ✅ J'ai participé » et « 🚫 Pas participé » changent le statut de la ligne et les compteurs, même après rechargement", async () => {
  const drole = `https://annuaire.example/c/951?a="x"&b='<y>'`;
  serveur.servir([
    concours(951, 'Jeu à confirmer', 'Une tablette', { participation_url: drole }),
    concours(952, 'Jeu au statut inconnu du programme', 'Un livre'),
    concours(953, 'Jeu seulement retenu', 'Un stylo'),
  ]);
  await configurer({});
  assert.equal((await poster('/api/statut', { url: drole, statut: 'a_verifier' })).status, 200);
  // A status the companion may report that the page has no word for, and a retained contest
  // never opened: both counted under Actions.
  assert.equal((await poster('/api/statut', { url: 'https://annuaire.example/c/952', statut: '<b>rappel</b>' })).status, 200);
  assert.equal((await poster('/api/decision', { ...concours(953, 'Jeu seulement retenu', 'Un stylo'), decision: 'manuel' })).status, 200);

  await ouvrir({ viewport: { width: 900, height: 640 } });
  const puces = await page.locator('#stats .puce').allInnerTexts();
  assert.ok(puces.includes('<b>rappel</b> : 1'), puces.join(' | '));
  assert.ok(puces.some((p) => /^Jamais ouvert : \d+$/.test(p)), puces.join(' | '));
  assert.ok(puces.every((p) => !/a_verifier|non_participe|valide|jamais ouvert/.test(p)), puces.join(' | '));
  // The total's figure is the only bold text: the status came in as text.
  assert.equal(await page.locator('#stats b, #histoBody b').count(), 1);

  const ligne = page.locator('#histoBody tr', { hasText: 'Jeu à confirmer' });
  const inconnue = page.locator('#histoBody tr', { hasText: 'statut inconnu' });
  assert.equal(await inconnue.locator('.badge').innerText(), '<b>rappel</b>');
  const etatBoutons = (l) => l.locator('button.statut-btn').evaluateAll((bs) =>
    bs.map((b) => [b.textContent, b.getAttribute('aria-pressed')]));
  assert.deepEqual(await etatBoutons(ligne), [["✅ J'ai participé", 'false'], ['🚫 Pas participé', 'false']]);
  assert.deepEqual(await etatBoutons(inconnue), [["✅ J'ai participé", 'false'], ['🚫 Pas participé', 'false']]);
  // At 900 px the badges stay on one line and the buttons inside the table's box.
  for (const b of await page.locator('#histoBody .badge:not(.autre)').all()) {
    assert.equal(await b.evaluate((e) => e.getClientRects().length === 1 && e.offsetHeight < 26), true);
  }
  assert.equal(await page.locator('.tableau').evaluate((t) => t.scrollWidth <= t.clientWidth), true);

  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/statut')) envois.push(r.postDataJSON()); });
  const compteurs = async () => Object.fromEntries((await tuiles()).slice(0, 3).map(([n, l]) => [l, Number(n)]));
  const choisir = async (l, nom) => {
    const fin = page.waitForResponse((r) => r.url().endsWith('/api/historique'));
    await l.getByRole('button', { name: nom }).click();
    await fin;
    await page.waitForTimeout(100);
  };

  const avant = await compteurs();
  await choisir(ligne, "✅ J'ai participé");
  assert.equal(await ligne.locator('.badge').innerText(), 'Participé');
  assert.deepEqual(await etatBoutons(ligne), [["✅ J'ai participé", 'true'], ['🚫 Pas participé', 'false']]);
  assert.ok(await ligne.getByRole('button', { name: "✅ J'ai participé" }).isDisabled());
  assert.deepEqual(await compteurs(), { ...avant, 'Validés': avant['Validés'] + 1, 'À vérifier': avant['À vérifier'] - 1 });

  await page.reload();
  await chargee();
  assert.equal(await ligne.locator('.badge').innerText(), 'Participé');
  assert.deepEqual(await compteurs(), { ...avant, 'Validés': avant['Validés'] + 1, 'À vérifier': avant['À vérifier'] - 1 });
  await choisir(ligne, '🚫 Pas participé');
  assert.equal(await ligne.locator('.badge').innerText(), 'Pas participé');
  assert.deepEqual(await etatBoutons(ligne), [["✅ J'ai participé", 'false'], ['🚫 Pas participé', 'true']]);
  assert.deepEqual(await compteurs(), { ...avant, 'À vérifier': avant['À vérifier'] - 1 });

  await choisir(inconnue, "✅ J'ai participé");
  assert.equal(await inconnue.locator('.badge').innerText(), 'Participé');
  assert.deepEqual(await compteurs(), { ...avant, 'Validés': avant['Validés'] + 1, 'À vérifier': avant['À vérifier'] - 1 });
  assert.deepEqual(envois, [
    { participation_url: drole, statut: 'valide' },
    { participation_url: drole, statut: 'non_participe' },
    { participation_url: 'https://annuaire.example/c/952', statut: 'valide' },
  ]);
  const historique = (await (await fetch(ADRESSE + '/api/historique')).json()).lignes;
  assert.equal(historique.find((l) => l.participation_url === drole).statut_participation, 'non_participe');

  // A refusal of the program is said, and the row stays usable.
  await page.route('**/api/statut', (route) => route.fulfill({ status: 500, contentType: 'application/json',
    body: JSON.stringify({ ok: false, message: 'base de données verrouillée' }) }));
  const fin = page.waitForResponse((r) => r.url().endsWith('/api/historique'));
  await ligne.getByRole('button', { name: "✅ J'ai participé" }).click();
  await attendreToast('⚠️ Non enregistré : base de données verrouillée');
  await fin;
  await page.waitForTimeout(100);
  assert.equal(await ligne.locator('.badge').innerText(), 'Pas participé');
  assert.ok(await ligne.getByRole('button', { name: "✅ J'ai participé" }).isEnabled());
});

// The program looks for Chrome in fixed places only; without it, pages go to the fake default
// browser. A machine with a real Chrome there would get real windows: the test stays out.
const CHROME_INSTALLE = existsSync('/usr/bin/google-chrome') &&
  'un vrai Chrome est installé : la page irait dans ses fenêtres';

test("« 🌐 Ouvrir dans Chrome » enregistre d'abord, montre l'ouverture en cours, puis le message et le tableau de bord à jour", { skip: CHROME_INSTALLE }, async () => {
  const liste = [
    concours(1101, 'Gros lot', 'Un téléviseur de 900 €'),
    concours(1102, 'Lot moyen', 'Un bon de 300 €'),
    concours(1103, 'Refusé', 'Un vélo de 500 €'),
  ];
  serveur.servir(liste);
  await configurer({});
  for (const [c, decision] of [[liste[0], 'manuel'], [liste[1], 'manuel'], [liste[2], 'aucune']]) {
    const { status } = await poster('/api/decision', { ...c, decision });
    assert.equal(status, 200);
  }
  await ouvrir();
  const envois = [];
  page.on('request', (r) => {
    if (r.method() === 'POST') envois.push([new URL(r.url()).pathname, r.postData(), r.headers()['content-type']]);
  });
  const bouton = page.locator('#bOuvrir');
  const etat = page.locator('#ouvertureEtat');
  const tuiles = () => page.locator('#dashTiles .nombre').allInnerTexts();
  const avant = await tuiles();

  // A batch of one, typed just before the click: the opening uses the saved size.
  await page.fill('#taille_lot', '1');
  serveur.servir(liste, 1500);
  await bouton.click();
  await page.waitForFunction(() => document.getElementById('bOuvrir').textContent === '⏳ Ouverture en cours…');
  assert.ok(await bouton.isDisabled());
  // The program asks the contest server first: the page says so, with a bar that only moves.
  await page.waitForFunction(() => /demande les concours au serveur… \d+ s$/.test(document.getElementById('ouvertureEtat').textContent));
  const barre = page.locator('#ouvertureProgression');
  assert.ok(await barre.isVisible());
  assert.equal(await barre.getAttribute('value'), null);
  await page.waitForFunction(() => !document.getElementById('bOuvrir').disabled);
  await attendreToast('1 onglet(s) ouvert(s).');
  assert.equal(await bouton.innerText(), '🌐 Ouvrir dans Chrome');
  assert.equal(await etat.innerText(), '1 onglet(s) ouvert(s).');
  assert.ok(await barre.isHidden());
  assert.deepEqual(envois.map(([chemin]) => chemin), ['/api/config', '/api/ouvrir']);
  assert.deepEqual(envois[1].slice(1), ['{}', 'application/json']);
  assert.equal(ludavia.lireConfig().options.taille_lot, 1);

  // Without Chrome, the page went to the default browser; the dashboard shows it opened.
  const trace = () => readFileSync(join(ludavia.dossier, 'navigateur.txt'), 'utf8').split('\n');
  assert.ok(trace().includes(liste[0].participation_url));
  const ligne = page.locator('#histoBody tr', { hasText: 'Gros lot' });
  await ligne.waitFor();
  assert.deepEqual((await ligne.locator('td').allInnerTexts()).slice(0, 3),
    ['Gros lot', 'Un téléviseur de 900 €', 'profil par défaut']);
  assert.equal(await ligne.locator('.badge').innerText(), 'À vérifier');
  const vert = await etat.evaluate((e) => getComputedStyle(e).color);
  const apres = await tuiles();
  assert.deepEqual([apres[0], apres[2]], [avant[0], String(Number(avant[2]) + 1)]);

  serveur.servir(liste);
  await bouton.click();
  await page.locator('#histoBody tr', { hasText: 'Lot moyen' }).waitFor();
  assert.equal(await etat.innerText(), '1 onglet(s) ouvert(s).');
  assert.ok(trace().includes(liste[1].participation_url));

  // Nothing opened is not shown as a success, and with no suggestion waiting there is no link.
  await page.waitForSelector('#toast:not(.visible)');
  await bouton.click();
  await attendreToast("Rien à ouvrir pour l'instant.");
  assert.equal(await etat.innerText(), "Rien à ouvrir pour l'instant.");
  assert.notEqual(await etat.evaluate((e) => getComputedStyle(e).color), vert);
  assert.equal(await etat.locator('a').count(), 0);
  assert.ok(!trace().includes(liste[2].participation_url));
});

test("« 🌐 Ouvrir dans Chrome » sans concours retenu mais avec des suggestions à valider mène à « Choix des lots »", { skip: CHROME_INSTALLE }, async () => {
  // Two suggestions nobody validated, and a retained contest without any web address.
  const liste = [
    concours(1301, 'Suggéré un', 'Un téléviseur de 900 €'),
    concours(1302, 'Suggéré deux', 'Un bon de 300 €'),
    concours(1303, 'Sans <adresse> & co', 'Un vélo de 500 €', { participation_url: 'annuaire:1303' }),
  ];
  serveur.servir(liste);
  await configurer({});
  assert.equal((await poster('/api/decision', { ...liste[2], decision: 'manuel' })).status, 200);
  await ouvrir();
  const etat = page.locator('#ouvertureEtat');
  await page.locator('#bOuvrir').click();
  const attendu = 'Rien à ouvrir : 2 concours suggérés attendent votre validation dans « Choix des lots ». ' +
    '⚠️ 1 concours sans adresse web valide laissé de côté : Sans <adresse> & co.';
  await attendreToast(attendu);
  const lien = page.locator('#lienValiderSuggestions');
  // The message as received, then the link.
  assert.deepEqual(await etat.evaluate((e) => [...e.childNodes].map((n) => n.textContent)),
    [attendu, await lien.textContent()]);
  assert.equal(await lien.getAttribute('href'), '/triage');
  assert.match(await lien.innerText(), /Choix des lots/);
  // Amber or blue, not the green of a success nor the red of a failure.
  const [r, g, b] = (await etat.evaluate((e) => getComputedStyle(e).color)).match(/\d+/g).map(Number);
  assert.ok(!(g > r && g > b) && !(r > 150 && g < 60), `couleur ${r}, ${g}, ${b}`);
  assert.equal(await etat.locator('adresse').count(), 0);
  // The message reads as lines beside or under the button, the link inside it.
  const boite = await etat.boundingBox();
  const bouton = await page.locator('#bOuvrir').boundingBox();
  const cadreLien = await lien.boundingBox();
  assert.ok(boite.x >= bouton.x + bouton.width || boite.y >= bouton.y + bouton.height, JSON.stringify([boite, bouton]));
  assert.ok(boite.width > 300 && boite.height < 100, JSON.stringify(boite));
  assert.ok(cadreLien.x >= boite.x && cadreLien.x + cadreLien.width <= boite.x + boite.width + 1 &&
    cadreLien.y >= boite.y && cadreLien.y + cadreLien.height <= boite.y + boite.height + 1, JSON.stringify([cadreLien, boite]));

  await lien.click();
  await page.waitForURL(ADRESSE + '/triage');
  await page.locator('#triBody tr').first().waitFor();
  assert.equal(await page.locator('#triBody .suggere').count(), 2);
});

test("quand l'enregistrement échoue, rien n'est ouvert et le bouton reste utilisable", { skip: CHROME_INSTALLE }, async () => {
  serveur.servir([concours(1201, 'Encore un', 'Un bon de 50 €')]);
  await configurer({});
  assert.equal((await poster('/api/decision', { ...concours(1201, 'Encore un', 'Un bon de 50 €'), decision: 'manuel' })).status, 200);
  await ouvrir();
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/ouvrir')) envois.push(r.url()); });
  await page.route('**/api/config', (route) =>
    route.request().method() === 'POST' ? route.abort('connectionrefused') : route.continue());
  await page.locator('#bOuvrir').click();
  await attendreToast('⚠️ Configuration non enregistrée : Ludavia ne répond pas.');
  assert.deepEqual(envois, []);
  assert.ok(await page.locator('#bOuvrir').isEnabled());
  const historique = await (await fetch(ADRESSE + '/api/historique')).json();
  assert.ok(!historique.lignes.some((l) => l.participation_url.endsWith('/1201')));
});

test("sans configuration lisible, la page le dit et n'enregistre rien", async () => {
  await configurer({ taille_lot: 6 });
  writeFileSync(join(ludavia.donnees, 'config.json'), '{ "serveur": ');
  try {
    await ouvrir();
    assert.match(await texte('erreurChargement'), /^⚠️ Impossible de charger vos réglages/);
    const envois = [];
    page.on('request', (r) => { if (r.method() === 'POST') envois.push(r.url()); });
    await page.locator('button.enregistrer').first().click();
    await page.locator('#bOuvrir').click();
    await attendreToast("⚠️ Réglages non chargés : rechargez la page avant d'enregistrer.");
    assert.deepEqual(envois, []);
    assert.equal(ludavia.texteConfig(), '{ "serveur": ');
    assert.ok(await page.locator('#bOuvrir').isEnabled());
  } finally {
    await configurer({});
  }
});

test('des réglages de plus de 16 Mo ne partent pas : la page dit pourquoi, config.json reste intact', async () => {
  ecrireConfig({});
  await ouvrir();
  const avant = ludavia.texteConfig();
  // About 17 Mo of excluded sites, one per line.
  await page.locator('#sites_exclus').evaluate((zone) => {
    zone.value = 'site-exclu-du-concours.example\n'.repeat(560_000);
  });
  const envois = [];
  const noter = (r) => { if (r.method() === 'POST') envois.push(new URL(r.url()).pathname); };
  page.on('request', noter);
  await oublierToasts();
  await page.locator('button.enregistrer').first().click();
  await attendreToast('⚠️ Configuration non enregistrée : vos réglages dépassent 16 Mo. ' +
    'Retirez des sites exclus puis réessayez.');
  page.off('request', noter);
  assert.deepEqual(envois, []);
  assert.equal(ludavia.texteConfig(), avant);
});
