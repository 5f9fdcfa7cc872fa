import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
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
  await page.goto(ADRESSE + '/');
  await chargee();
  return page;
}
const chargee = () => page.waitForFunction(() =>
  document.querySelector('#dashTiles .tuile') &&
  (document.querySelector('#histoBody tr') || !document.getElementById('histoVide').hidden));

const valeur = (id) => page.locator('#' + id).inputValue();
const cochee = (id) => page.locator('#' + id).isChecked();
const cochees = (classe) => page.locator(`.${classe}:checked`).evaluateAll((cs) => cs.map((c) => c.value));
const texte = (id) => page.locator('#' + id).innerText();

async function attendreToast(message) {
  await page.waitForFunction((m) => {
    const t = document.getElementById('toast');
    return t.classList.contains('visible') && t.textContent === m;
  }, message);
}

// Clicks one of the two "💾 Enregistrer" buttons and returns config.json as the program wrote it.
async function enregistrer(bouton = 0) {
  const reponse = page.waitForResponse((r) => r.url().endsWith('/api/config') && r.request().method() === 'POST');
  await page.getByRole('button', { name: '💾 Enregistrer' }).nth(bouton).click();
  await reponse;
  await attendreToast('Configuration enregistrée');
  return ludavia.lireConfig();
}

test("le guide s'ouvre une demi-seconde après la première visite, « C'est parti ! » le ferme pour de bon et « ❓ Aide » le rouvre", async () => {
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
  assert.deepEqual(await guide.locator('li').allInnerTexts(), [
    'Chargez les concours — ouvrez « 📦 Choix des lots » et cliquez « 🔄 Récupérer les nouveaux jeux ».',
    'Choisissez ceux à jouer (✅ Retenu) ou à ignorer (🚫 Non merci).',
    'Validez votre sélection.',
    "Lancez l'ouverture — revenez ici et cliquez « 🌐 Ouvrir dans Chrome » : les concours retenus s'ouvrent pour que vous participiez.",
  ]);
  assert.deepEqual(await guide.locator('li b').allInnerTexts(),
    ['Chargez les concours', 'Choisissez', 'Validez', "Lancez l'ouverture"]);
  // The veil covers the page: a click beside the box does not close it.
  await page.mouse.click(5, 5);
  assert.ok(await guide.isVisible());

  await page.getByRole('button', { name: "C'est parti !" }).click();
  assert.ok(await guide.isHidden());
  assert.equal(await page.evaluate(() => localStorage.getItem('ludavia_onboarded')), '1');

  await page.reload();
  await chargee();
  await page.waitForTimeout(1200);
  assert.ok(await guide.isHidden());
  await page.getByRole('link', { name: '❓ Aide' }).click();
  assert.ok(await guide.isVisible());
  await page.getByRole('button', { name: "C'est parti !" }).click();
  assert.ok(await guide.isHidden());
});

test('la page a ses cartes, ses champs et leurs textes', async () => {
  await configurer({});
  await ouvrir();
  assert.equal(await page.title(), 'Mes Concours');
  const titres = await page.locator('main h2').evaluateAll((hs) => hs.map((h) => h.firstChild.textContent));
  assert.deepEqual(titres, ['Connexion au serveur', 'Navigateur', '⭐ Fonctions', 'Actions', '📊 Dashboard']);
  assert.deepEqual(await page.locator('.bloc h3').allInnerTexts(), ['Assistant de remplissage automatique',
    'Priorité aux lots à fort enjeu', 'Filtres avancés', 'Multi-profil (usage familial)']);
  assert.equal(await page.locator('#serveur_api_key').getAttribute('type'), 'password');
  assert.deepEqual(await page.locator('#mode_ouverture option').evaluateAll((os) => os.map((o) => [o.value, o.text])),
    [['un', 'Un seul onglet à la fois'], ['lot', "Plusieurs onglets d'un coup (lot)"]]);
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
  assert.equal(await page.locator('.alerte').innerText(), "⚠️ Attention, risque de bannissement DÉFINITIF : participer à un grand nombre de concours (like/partage/commentaire) en peu de temps peut entraîner une suspension, voire un bannissement définitif et irréversible de votre compte Facebook, Instagram, X, etc. Espacez fortement vos participations sociales et n'en enchaînez jamais trop d'affilée.");
  assert.deepEqual(await page.locator('.alerte b').allInnerTexts(),
    ['Attention, risque de bannissement DÉFINITIF :', 'suspension, voire un bannissement définitif et irréversible']);
  assert.deepEqual(await page.locator('.astuce').allInnerTexts(), [
    "💡 installez l'extension puis épinglez-la. Raccourci Ctrl+Shift+F pour préparer un formulaire. Taux de remplissage moyen constaté : ≈ 70–85 % des champs standards.",
    '💡 au-dessus de ce montant, le concours est marqué ⚡ prioritaire et remonté en haut de la file. Définissez un seuil pour activer la priorisation.',
    "💡 les filtres s'appliquent à la génération de la file de tri. Aucun filtre actif (tous les concours).",
    "💡 4 profils maximum. La taille de lot peut monter jusqu'à 20 onglets",
  ]);
  assert.equal(await page.locator('#bOuvrir').innerText(), '🌐 Ouvrir dans Chrome');
  assert.deepEqual(await page.locator('#histoTable th').evaluateAll((ths) => ths.map((t) => t.textContent)),
    ['Concours', 'Lot', 'Profil', 'Statut', 'Date', '🏆']);
  // Every tooltip is a hover text on an "ⓘ" sign.
  const bulles = await page.locator('.info').evaluateAll((is) => is.map((i) => [i.textContent, i.title]));
  assert.ok(bulles.length >= 14 && bulles.every(([signe, bulle]) => signe === 'ⓘ' && bulle.length > 0));
  assert.ok(bulles.some(([, b]) => b === 'Ne proposer que les catégories cochées. Vide = toutes.'));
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
  assert.equal(ecrite.serveur.url, '  https://autre.example/  ');
  assert.deepEqual(
    [o.depuis_jours, o.mode_ouverture, o.assistant_actif, o.limite_sociale_active, o.taille_lot,
      o.seuil_priorite_euros, o.seuil_social_euros, o.sites_exclus, o.reseaux_bloques, o.filtres_categories],
    [45, 'un', true, false, 4, 155, 12, ['a.example', 'b.example', 'c.example'], ['facebook', 'youtube'], ['voyage']]);

  // The social cap is brought into 1 to 200; an empty field saves the default.
  for (const [saisi, enregistre] of [['500', 200], ['0', 1], ['-3', 1], ['', 10], ['37', 37]]) {
    await page.fill('#social_par_jour', saisi);
    ecrite = await enregistrer(1);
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

test('la taille du lot est plafonnée à 20, au chargement comme à la saisie', async () => {
  for (const [stockee, montree] of [[50, '20'], [null, '5'], ['abc', ''], [12, '12']]) {
    await configurer({ taille_lot: stockee });
    await ouvrir();
    assert.equal(await valeur('taille_lot'), montree, `taille_lot ${stockee}`);
  }
  // An empty field is saved as 5.
  await configurer({ taille_lot: 'abc' });
  await ouvrir();
  assert.equal((await enregistrer()).options.taille_lot, 5);
  await page.waitForSelector('#toast:not(.visible)');

  const champ = page.locator('#taille_lot');
  await champ.fill('');
  await champ.pressSequentially('0');
  assert.equal(await valeur('taille_lot'), '1');
  await page.waitForTimeout(400);
  assert.equal(await page.locator('#toast.visible').count(), 0);

  await champ.fill('');
  await champ.pressSequentially('25');
  assert.equal(await valeur('taille_lot'), '20');
  await attendreToast('Maximum 20');
  await champ.fill('');
  await champ.pressSequentially('17');
  assert.equal(await valeur('taille_lot'), '17');
  assert.equal((await enregistrer()).options.taille_lot, 17);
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
  assert.equal(await texte('tipTauxRemplissage'), '≈ 70–85 % des champs standards');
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

// Today's date of the stored UTC times, as the dashboard shows it.
function aujourdhuiUtc() {
  const d = new Date().toISOString();
  return `${d.slice(8, 10)}/${d.slice(5, 7)}/${d.slice(0, 4)}`;
}

test('le tableau de bord : vide, puis les participations avec leurs textes tels quels et le trophée', async () => {
  await configurer({});
  await ouvrir();
  assert.deepEqual(await page.locator('#stats .puce').allInnerTexts(), ["Rien ouvert pour l'instant"]);
  const tuiles = () => page.locator('#dashTiles .tuile').evaluateAll((ts) => ts.map((t) => t.innerText.split('\n')));
  assert.deepEqual(await tuiles(), [['0', 'Concours suivis'], ['0', 'Validés'], ['0', 'À vérifier'], ['🏆 0', 'Lots gagnés']]);
  assert.equal(await page.locator('#histoBody tr').count(), 0);
  assert.equal(await texte('histoVide'), "Aucune participation pour l'instant.");

  // Three contests reported by the companion extension: their rows come from the contest list.
  const drole = "https://annuaire.example/c/901?nom=l'été&x=<1>";
  serveur.servir([
    concours(901, `L'offre "spéciale" <b>gratuite</b> & co`, '<i>Un séjour</i> & 500 €', { participation_url: drole }),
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
  assert.deepEqual(puces.slice(1).sort(), ['a_verifier : 1', 'non_participe : 1', 'valide : 1']);
  assert.deepEqual(await tuiles(), [['3', 'Concours suivis'], ['1', 'Validés'], ['1', 'À vérifier'], ['🏆 0', 'Lots gagnés']]);
  assert.ok(await page.locator('#histoVide').isHidden());

  const lignes = await page.locator('#histoBody tr').evaluateAll((trs) =>
    trs.map((tr) => [...tr.cells].slice(0, 5).map((td) => td.innerText.trim())));
  const parTitre = Object.fromEntries(lignes.map((l) => [l[0], l.slice(1)]));
  assert.equal(lignes.length, 3);
  assert.ok([jour, aujourdhuiUtc()].includes(parTitre['Jeu simple'][3]), parTitre['Jeu simple'][3]);
  const date = parTitre['Jeu simple'][3];
  assert.deepEqual(parTitre, {
    [`L'offre "spéciale" <b>gratuite</b> & co`]: ['<i>Un séjour</i> & 500 €', '—', 'a_verifier', date],
    'Jeu simple': ['Un mug', '—', 'participé ✓', date],
    'Jeu raté': ['', '—', 'non participé', date],
  });
  assert.equal(await page.locator('#histoBody b, #histoBody i').count(), 0);
  assert.deepEqual(await page.locator('#histoBody .badge').evaluateAll((bs) => bs.map((b) => b.className).sort()),
    ['badge ambre', 'badge rouge', 'badge vert']);

  // The trophy sends back the address exactly as received, and the dashboard follows.
  const trophee = page.locator('#histoBody tr', { hasText: 'spéciale' }).locator('.trophee');
  assert.equal(await trophee.getAttribute('data-url'), drole);
  const opacite = () => page.evaluate(() =>
    getComputedStyle(document.querySelector('#histoBody .trophee[data-url*="901"]')).opacity);
  // Clicks a trophy and waits for the dashboard refresh that follows.
  const basculer = async () => {
    const fin = page.waitForResponse((r) => r.url().endsWith('/api/historique'));
    await trophee.click();
    await fin;
    await page.waitForTimeout(100);
  };
  assert.ok(Number(await opacite()) < 0.5);
  const envois = [];
  page.on('request', (r) => { if (r.url().endsWith('/api/gagne')) envois.push(r.postDataJSON()); });
  await basculer();
  assert.deepEqual((await tuiles())[3], ['🏆 1', 'Lots gagnés']);
  assert.deepEqual(envois, [{ participation_url: drole, gagne: true }]);
  assert.equal(await opacite(), '1');
  assert.equal(await page.locator('#histoBody .trophee.allume').count(), 1);

  await page.reload();
  await chargee();
  assert.deepEqual((await tuiles())[3], ['🏆 1', 'Lots gagnés']);
  assert.equal(await opacite(), '1');
  await basculer();
  assert.deepEqual((await tuiles())[3], ['🏆 0', 'Lots gagnés']);
  assert.ok(Number(await opacite()) < 0.5);
  assert.equal(await page.locator('#histoBody .trophee.allume').count(), 0);
  const historique = await (await fetch(ADRESSE + '/api/historique')).json();
  assert.equal(historique.lignes.find((l) => l.participation_url === drole).gagne, 0);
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
  assert.match(await etat.innerText(), /^Ouverture des concours dans Chrome… \d+ s/);
  await page.waitForFunction(() => !document.getElementById('bOuvrir').disabled);
  await attendreToast('1 onglet(s) ouvert(s).');
  assert.equal(await bouton.innerText(), '🌐 Ouvrir dans Chrome');
  assert.equal(await etat.innerText(), '1 onglet(s) ouvert(s).');
  assert.deepEqual(envois.map(([chemin]) => chemin), ['/api/config', '/api/ouvrir']);
  assert.deepEqual(envois[1].slice(1), ['{}', 'application/json']);
  assert.equal(ludavia.lireConfig().options.taille_lot, 1);

  // Without Chrome, the page went to the default browser; the dashboard shows it opened.
  const trace = () => readFileSync(join(ludavia.dossier, 'navigateur.txt'), 'utf8').split('\n');
  assert.ok(trace().includes(liste[0].participation_url));
  const ligne = page.locator('#histoBody tr', { hasText: 'Gros lot' });
  await ligne.waitFor();
  assert.deepEqual((await ligne.locator('td').allInnerTexts()).slice(0, 4),
    ['Gros lot', 'Un téléviseur de 900 €', 'profil par défaut', 'a_verifier']);
  const apres = await tuiles();
  assert.deepEqual([apres[0], apres[2]], [avant[0], String(Number(avant[2]) + 1)]);

  serveur.servir(liste);
  await bouton.click();
  await page.locator('#histoBody tr', { hasText: 'Lot moyen' }).waitFor();
  assert.equal(await etat.innerText(), '1 onglet(s) ouvert(s).');
  assert.ok(trace().includes(liste[1].participation_url));

  await page.waitForSelector('#toast:not(.visible)');
  await bouton.click();
  await attendreToast("Rien à ouvrir pour l'instant.");
  assert.equal(await etat.innerText(), "Rien à ouvrir pour l'instant.");
  assert.ok(!trace().includes(liste[2].participation_url));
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
