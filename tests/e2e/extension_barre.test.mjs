// The extension's participation bar, its popup and its keyboard command, in Chromium with the
// unpacked extension, against the real program and a local contest page server.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { demarrer, ADRESSE } from './programme.mjs';
import { serveurConcours, concours } from './serveur_concours.mjs';
import {
  ID_EXTENSION, ID_HOTE, lancerChromium, lireBarre, attendreBarre, cliquerBarre, serveurPages, idOnglet,
} from './extension_outils.mjs';

let ludavia;
let serveur;
let pages;
let chrome;

const TITRE_PIEGE = 'Bon d\'achat <img src=x onerror="window.ludaviaPiege=1"> de 50 €';
const REPONSES = 'Q1 : Lisbonne\nQ2 : <b>1755</b>';
const PRINCIPE = 'Répondez aux deux questions puis validez';
// The program knows an opened page by its site, so the second contest lives on another one.
const SITE_2 = 'bons.exemple.test';

// The two contests the program opens: one with stored answers, one whose title is hostile.
const liste = () => [
  concours(1, 'Voyage à Lisbonne pour deux', 'Un voyage',
    { url_finale: pages.adresse('/concours/1'), reponses: REPONSES, principe: PRINCIPE }),
  concours(2, TITRE_PIEGE, 'Un bon d\'achat', { url_finale: pages.adresse('/concours/2', SITE_2) }),
];

async function poster(chemin, corps) {
  const r = await fetch(ADRESSE + chemin, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corps),
  });
  assert.equal(r.status, 200, chemin);
  return r.json();
}

const configurer = (options = {}) => poster('/api/config', { serveur: { url: serveur.base, api_key: 'k' }, options });

// Makes the program open both contests, as the user's « Ouvrir » would.
async function ouvrirConcours() {
  serveur.servir(liste());
  await configurer();
  for (const c of liste()) {
    await poster('/api/decision', { id: c.id, participation_url: c.participation_url, titre: c.titre, lot: c.lot, decision: 'manuel' });
  }
  await poster('/api/ouvrir', {});
}

// Records, inside the page, when the bar's host enters it; the load event is in the page's timing.
function noterArrivee() {
  window.ludaviaBarreVue = null;
  new MutationObserver((_m, o) => {
    if (document.getElementById('ludavia-barre')) { window.ludaviaBarreVue = performance.now(); o.disconnect(); }
  }).observe(document, { childList: true, subtree: true });
}

async function nouvellePage() {
  const page = await chrome.contexte.newPage();
  await page.addInitScript(noterArrivee);
  return page;
}

const demandes = (chemin) => chrome.versLudavia().filter((u) => u.startsWith(`${ADRESSE}${chemin}?`));

// Waits until the service worker asked the program about a page, then a little more, so that a
// bar or a second request would have had time to come.
async function attendreQuestion(nombre = 1) {
  const fin = Date.now() + 10000;
  while (demandes('/api/est-concours').length < nombre && Date.now() < fin) await new Promise((ok) => setTimeout(ok, 25));
  await new Promise((ok) => setTimeout(ok, 700));
}

async function pasDeBarre(page) {
  assert.equal(await page.evaluate((id) => document.getElementById(id), ID_HOTE), null);
  assert.equal(await lireBarre(page), null);
}

async function historique(participationUrl) {
  const { lignes } = await (await fetch(ADRESSE + '/api/historique')).json();
  return lignes.find((l) => l.participation_url === participationUrl);
}

async function lirePopup() {
  const popup = await chrome.contexte.newPage();
  await popup.goto(`chrome-extension://${ID_EXTENSION}/popup/popup.html`);
  await popup.waitForFunction(() => !document.getElementById('connexion').textContent.startsWith('Recherche'));
  return popup;
}

before(async () => {
  ludavia = await demarrer();
  serveur = await serveurConcours();
  pages = await serveurPages();
  await ouvrirConcours();
  chrome = await lancerChromium();
});
after(async () => {
  await chrome?.fermer();
  await pages?.fermer();
  await serveur?.fermer();
  if (ludavia) assert.equal(await ludavia.arreter(), 0);
});

test('un concours ouvert montre la barre et ses réponses en texte, sans que la page puisse la lire', async () => {
  chrome.requetes.length = 0;
  const page = await nouvellePage();
  await page.goto(pages.adresse('/concours/1'));
  const lu = await attendreBarre(page, (b) => b.texte.includes('Lisbonne'));
  assert.equal(lu.mode, 'closed');
  assert.equal(await page.evaluate((id) => document.getElementById(id).shadowRoot, ID_HOTE), null);
  assert.equal(lu.textes[0], '🎁 Ludavia — Voyage à Lisbonne pour deux');
  assert.deepEqual(lu.boutons.map((b) => b.texte),
    ['✕', '✅ J\'ai participé', '🚫 Je ne participe pas', '💡 Réponses']);
  assert.equal(lu.boutons[0].etiquette, 'Fermer');
  // Folded, the answers are not shown yet.
  assert.ok(!lu.texte.includes('1755'), lu.texte);

  // The page's timing and the moment the host came in, for the closing figures.
  const temps = await page.evaluate(() => {
    const nav = performance.getEntriesByType('navigation')[0];
    return { charge: nav.loadEventStart, dom: nav.domContentLoadedEventStart, barre: window.ludaviaBarreVue };
  });
  console.log(`Barre affichée ${(temps.barre - temps.charge).toFixed(0)} ms après l'événement load `
    + `(${(temps.barre - temps.dom).toFixed(0)} ms après DOMContentLoaded)`);
  // An opened contest costs two requests: is it a contest, and its answers.
  await attendreQuestion();
  console.log(`Requêtes vers Ludavia pour cette page : ${chrome.versLudavia().length}`);
  assert.deepEqual(chrome.versLudavia().map((u) => new URL(u).pathname), ['/api/est-concours', '/api/reponses']);
  assert.equal(new URL(chrome.versLudavia()[0]).searchParams.get('url'), pages.adresse('/concours/1'));

  await cliquerBarre(page, '💡 Réponses');
  const deplie = await attendreBarre(page, (b) => b.texte.includes('1755'));
  // Both texts, as text: the <b> of the answers stays visible as characters.
  assert.ok(deplie.textes.includes('Q1 : Lisbonne\nQ2 : <b>1755</b>'), JSON.stringify(deplie.textes));
  assert.ok(deplie.textes.includes(PRINCIPE), JSON.stringify(deplie.textes));
  assert.equal(deplie.balises.b, undefined);
  assert.ok(deplie.boutons.some((b) => b.texte === 'Copier les réponses'));
  await cliquerBarre(page, '💡 Réponses');
  await attendreBarre(page, (b) => !b.texte.includes('1755'));

  await cliquerBarre(page, 'Fermer');
  await page.waitForFunction((id) => !document.getElementById(id), ID_HOTE);
  await page.close();
});

test('un titre contenant du HTML s\'affiche en texte, sans créer d\'élément ni lancer de script', async () => {
  const page = await nouvellePage();
  await page.goto(pages.adresse('/concours/2', SITE_2));
  const lu = await attendreBarre(page, (b) => b.texte.includes('Bon d\'achat'));
  assert.equal(lu.textes[0], '🎁 Ludavia — ' + TITRE_PIEGE);
  assert.equal(lu.balises.img, undefined);
  // No stored answers: no button to unfold them.
  assert.ok(!lu.boutons.some((b) => b.texte === '💡 Réponses'), JSON.stringify(lu.boutons));
  await new Promise((ok) => setTimeout(ok, 300));
  assert.equal(await page.evaluate(() => window.ludaviaPiege), undefined);
  assert.equal(await page.evaluate(() => document.querySelectorAll('img').length), 0);
  await page.close();
});

test('une page que Ludavia n\'a pas ouverte reste intacte, pour une seule question au programme', async () => {
  // Another site, and the parent domain of an opened contest's site.
  for (const adresse of [pages.adresse('/jeu/concours-noel', 'autre-site.test'), pages.adresse('/concours/1', 'exemple.test')]) {
    chrome.requetes.length = 0;
    const page = await nouvellePage();
    await page.goto(adresse);
    await attendreQuestion();
    await pasDeBarre(page);
    assert.deepEqual(chrome.versLudavia().map((u) => new URL(u).pathname), ['/api/est-concours'], adresse);
    console.log(`Requêtes vers Ludavia pour une page non ouverte : ${chrome.versLudavia().length}`);
    await page.close();
  }
});

test('les deux boutons de la barre enregistrent le statut que montre l\'historique', async () => {
  const cas = [
    { chemin: '/concours/1', bouton: '✅ J\'ai participé', statut: 'valide', avis: 'Participation enregistrée', cle: liste()[0].participation_url },
    { chemin: '/concours/2', site: SITE_2, bouton: '🚫 Je ne participe pas', statut: 'non_participe', avis: 'Non-participation enregistrée', cle: liste()[1].participation_url },
  ];
  for (const { chemin, site, bouton, statut, avis, cle } of cas) {
    assert.notEqual((await historique(cle))?.statut_participation, statut, 'avant le clic');
    const page = await nouvellePage();
    await page.goto(pages.adresse(chemin, site));
    await attendreBarre(page, (b) => b.boutons.some((x) => x.texte === bouton));
    await cliquerBarre(page, bouton);
    await attendreBarre(page, (b) => b.textes.includes(avis));
    assert.equal((await historique(cle))?.statut_participation, statut, chemin);
    await page.close();
  }
});

test('la commande de préparation respecte le réglage de l\'assistant et garde le dernier résultat', async () => {
  const profil = { prenom: 'Élodie', nom: 'Marchand', email: 'elodie.marchand@exemple.fr' };
  await chrome.sw.evaluate((p) => chrome.storage.local.set({ profil: p }), profil);
  await chrome.sw.evaluate(() => chrome.storage.session.remove('dernier_remplissage'));
  const champs = (page) => page.evaluate(() => ['#p', '#n', '#e'].map((s) => document.querySelector(s).value));

  // Switched off in the program: a notice, and the form is left alone. On a page without the
  // bar, the notice comes alone.
  await configurer({ assistant_actif: false });
  for (const [chemin, site] of [['/concours/1'], ['/formulaire', 'sans-concours.test']]) {
    const page = await nouvellePage();
    await page.goto(pages.adresse(chemin, site));
    if (!site) await attendreBarre(page, (b) => b.texte.includes('Lisbonne'));
    await chrome.sw.evaluate((id) => self.preparerFormulaire(id), await idOnglet(chrome.sw, page));
    await attendreBarre(page, (b) => b.textes.includes('Assistant désactivé dans les réglages de Ludavia'));
    assert.deepEqual(await champs(page), ['', '', ''], chemin);
    await page.close();
  }
  assert.equal((await chrome.sw.evaluate(() => chrome.storage.session.get('dernier_remplissage'))).dernier_remplissage, undefined);

  // Switched on: the form is filled, the page says how much, and the popup shows the same figures.
  await configurer({ assistant_actif: true });
  const page = await nouvellePage();
  await page.goto(pages.adresse('/concours/1'));
  await attendreBarre(page, (b) => b.texte.includes('Lisbonne'));
  const resultat = await chrome.sw.evaluate((id) => self.preparerFormulaire(id), await idOnglet(chrome.sw, page));
  assert.deepEqual(await champs(page), [profil.prenom, profil.nom, profil.email]);
  const { dernier_remplissage: dernier } = await chrome.sw.evaluate(() => chrome.storage.session.get('dernier_remplissage'));
  assert.equal(dernier.remplis, 3);
  assert.ok(dernier.total >= 3, JSON.stringify(dernier));
  assert.equal(dernier.url, pages.adresse('/concours/1'));
  assert.equal(resultat.remplis, 3);
  const texte = `3 champs remplis sur ${dernier.total}`;
  await attendreBarre(page, (b) => b.textes.includes(texte));
  const popup = await lirePopup();
  assert.equal(await popup.textContent('#remplissage'), texte);
  await popup.close();
  await page.close();
});

test('le popup dit si Ludavia est lancé et reconnaît un concours ouvert', async () => {
  const popup = await lirePopup();
  assert.equal(await popup.textContent('#connexion'), '✅ Ludavia est lancé');
  // Opened in a tab, the popup's own tab is no contest, and has no address to report on.
  assert.equal(await popup.textContent('#concours'), 'Cette page n\'est pas un concours ouvert par Ludavia');
  assert.equal(await popup.isDisabled('#valide'), true);
  // What it asks the worker for the tab it was opened over.
  const etats = await popup.evaluate(async (adresses) => Promise.all(adresses.map((url) =>
    chrome.runtime.sendMessage({ type: 'etat', url }))), [pages.adresse('/concours/1'), pages.adresse('/ailleurs', 'autre-site.test')]);
  assert.deepEqual(etats.map(({ en_ligne, concours: c, titre }) => ({ en_ligne, concours: c, titre })), [
    { en_ligne: true, concours: true, titre: 'Voyage à Lisbonne pour deux' },
    { en_ligne: true, concours: false, titre: '' },
  ]);
  await popup.close();

  // Without the "tabs" permission the popup cannot read the tab's address: the worker answers
  // from the address the tab's content script reported.
  const page = await nouvellePage();
  await page.goto(pages.adresse('/concours/2', SITE_2));
  await attendreBarre(page, (b) => b.texte.includes('Bon d\'achat'));
  const id = await idOnglet(chrome.sw, page);
  const autre = await lirePopup();
  const etat = await autre.evaluate((idOnglet) => chrome.runtime.sendMessage({ type: 'etat', url: '', idOnglet }), id);
  assert.deepEqual({ url: etat.url, concours: etat.concours, titre: etat.titre },
    { url: pages.adresse('/concours/2', SITE_2), concours: true, titre: TITRE_PIEGE });
  await autre.close();
  await page.close();
});

test('Ludavia arrêté : ni barre ni erreur, le popup le dit ; relancé, tout revient sans recharger l\'extension', async () => {
  assert.equal(await ludavia.arreter(), 0);
  ludavia = null;
  chrome.requetes.length = 0;
  const page = await nouvellePage();
  await page.goto(pages.adresse('/concours/1'));
  await attendreQuestion();
  await pasDeBarre(page);
  const popup = await lirePopup();
  assert.equal(await popup.textContent('#connexion'), 'Ludavia n\'est pas lancé');
  await popup.close();
  // The command says so on the page too.
  await chrome.sw.evaluate((id) => self.preparerFormulaire(id), await idOnglet(chrome.sw, page));
  await attendreBarre(page, (b) => b.textes.includes('Ludavia n\'est pas lancé'));

  ludavia = await demarrer();
  await ouvrirConcours();
  await page.reload();
  await attendreBarre(page, (b) => b.texte.includes('Voyage à Lisbonne pour deux'));
  const deNouveau = await lirePopup();
  assert.equal(await deNouveau.textContent('#connexion'), '✅ Ludavia est lancé');
  await deNouveau.close();
  await page.close();
});
