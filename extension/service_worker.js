// The extension's only door to the program: every request to Ludavia leaves from here, so the
// pages' own rules (CORS, mixed content, local network access) never apply to it, and the
// content scripts and the popup only exchange messages with this worker.
// The worker stops when idle: what must outlive it is kept in chrome.storage.session.
'use strict';

const LUDAVIA = 'http://127.0.0.1:8765';
// The program answers on this machine in a few milliseconds; longer means it is not there.
const DELAI_MS = 3000;

const TEXTE_HORS_LIGNE = 'Ludavia n\'est pas lancé';
const TEXTE_DESACTIVE = 'Assistant désactivé dans les réglages de Ludavia';

// Rejects when the program does not answer in time or answers with an error page.
async function demander(chemin, options = {}) {
  const abandon = new AbortController();
  const minuterie = setTimeout(() => abandon.abort(), DELAI_MS);
  try {
    const reponse = await fetch(LUDAVIA + chemin, { ...options, signal: abandon.signal, cache: 'no-store' });
    const corps = await reponse.json();
    return { statut: reponse.status, corps };
  } finally {
    clearTimeout(minuterie);
  }
}

const parametreUrl = (url) => '?url=' + encodeURIComponent(url);

function estPageWeb(url) {
  return typeof url === 'string' && /^https?:\/\//i.test(url);
}

// What the program says of a page. Only an opened contest costs a second request.
async function examinerPage(url) {
  let est;
  try {
    est = (await demander('/api/est-concours' + parametreUrl(url))).corps;
  } catch {
    return { concours: false, hors_ligne: true };
  }
  if (!est || est.concours !== true) return { concours: false };
  let reponses = null;
  try {
    const r = (await demander('/api/reponses' + parametreUrl(url))).corps;
    reponses = r && r.resultat ? r.resultat : null;
  } catch {
    // The contest is known; the bar is still useful without its answers.
  }
  return {
    concours: true,
    titre: String(est.titre ?? ''),
    participation_url: String(est.participation_url ?? ''),
    reponses,
  };
}

const cleOnglet = (idOnglet) => 'onglet:' + idOnglet;

// The popup may not read a tab's address by itself: it asks for the one seen here.
async function retenirOnglet(idOnglet, info) {
  if (typeof idOnglet !== 'number' || idOnglet < 0) return;
  await chrome.storage.session.set({ [cleOnglet(idOnglet)]: info });
}

async function envoyerStatut({ statut, participation_url, url }) {
  if (statut !== 'valide' && statut !== 'non_participe') {
    return { ok: false, message: 'Statut inconnu' };
  }
  try {
    const { corps } = await demander('/api/statut', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ statut, participation_url: participation_url ?? '', url: url ?? '' }),
    });
    if (corps && corps.ok === true) return { ok: true, ignore: corps.ignore === true };
    return { ok: false, message: (corps && corps.message) || 'Ludavia n\'a pas pu enregistrer votre choix' };
  } catch {
    return { ok: false, message: TEXTE_HORS_LIGNE };
  }
}

async function etatPourPopup({ url, idOnglet }) {
  let adresse = estPageWeb(url) ? url : '';
  if (!adresse && typeof idOnglet === 'number') {
    const vu = (await chrome.storage.session.get(cleOnglet(idOnglet)))[cleOnglet(idOnglet)];
    if (vu && estPageWeb(vu.url)) adresse = vu.url;
  }
  const { dernier_remplissage = null } = await chrome.storage.session.get('dernier_remplissage');
  let en_ligne = true;
  let page = { concours: false };
  if (adresse) {
    page = await examinerPage(adresse);
    en_ligne = !page.hors_ligne;
  } else {
    try {
      await demander('/api/assistant-autorise');
    } catch {
      en_ligne = false;
    }
  }
  return {
    en_ligne,
    url: adresse,
    concours: page.concours === true,
    titre: page.titre ?? '',
    participation_url: page.participation_url ?? '',
    dernier_remplissage,
  };
}

async function afficherDansOnglet(idOnglet, texte) {
  try {
    await chrome.tabs.sendMessage(idOnglet, { type: 'message', texte }, { frameId: 0 });
  } catch {
    // A page without the content script (chrome://, the web store): nothing to show it in.
  }
}

// The keyboard command. The profile goes from this browser's storage to the tab's content
// script, and nowhere else: the program is only asked whether the assistant is allowed.
async function preparerFormulaire(idOnglet) {
  let autorise;
  try {
    autorise = (await demander('/api/assistant-autorise')).corps;
  } catch {
    await afficherDansOnglet(idOnglet, TEXTE_HORS_LIGNE);
    return { ok: false, message: TEXTE_HORS_LIGNE };
  }
  if (!autorise || autorise.autorise !== true) {
    await afficherDansOnglet(idOnglet, TEXTE_DESACTIVE);
    return { ok: false, message: TEXTE_DESACTIVE };
  }
  const { profil } = await chrome.storage.local.get('profil');
  if (!profil || typeof profil !== 'object') {
    const texte = 'Aucun profil enregistré : renseignez-le dans les réglages de l\'assistant';
    await afficherDansOnglet(idOnglet, texte);
    return { ok: false, message: texte };
  }
  let resultat;
  try {
    resultat = await chrome.tabs.sendMessage(idOnglet, { type: 'remplir', profil }, { frameId: 0 });
  } catch {
    return { ok: false, message: 'Cette page ne peut pas être préparée' };
  }
  if (!resultat || typeof resultat.remplis !== 'number') {
    return { ok: false, message: 'Cette page ne peut pas être préparée' };
  }
  // Without the "tabs" permission a tab's address is not readable here: the one its content
  // script reported is kept per tab.
  const vu = (await chrome.storage.session.get(cleOnglet(idOnglet)))[cleOnglet(idOnglet)];
  const url = (vu && vu.url) || '';
  const dernier = { remplis: resultat.remplis, total: resultat.total, quand: new Date().toISOString(), url };
  await chrome.storage.session.set({ dernier_remplissage: dernier });
  return { ok: true, ...dernier };
}
self.preparerFormulaire = preparerFormulaire;

chrome.commands.onCommand.addListener((commande, onglet) => {
  if (commande === 'preparer-formulaire' && onglet && typeof onglet.id === 'number') {
    preparerFormulaire(onglet.id);
  }
});

chrome.runtime.onMessage.addListener((message, expediteur, repondre) => {
  if (!message || typeof message !== 'object') return false;
  // Only this extension's own pages and content scripts talk to the worker.
  if (expediteur.id !== chrome.runtime.id) return false;
  let traitement;
  switch (message.type) {
    case 'page': {
      const url = (expediteur.tab && expediteur.tab.url) || expediteur.url || '';
      if (!estPageWeb(url)) return false;
      traitement = examinerPage(url).then(async (page) => {
        await retenirOnglet(expediteur.tab && expediteur.tab.id,
          { url, concours: page.concours, titre: page.titre ?? '' });
        return page;
      });
      break;
    }
    case 'statut':
      traitement = envoyerStatut(message);
      break;
    case 'etat':
      traitement = etatPourPopup(message);
      break;
    default:
      return false;
  }
  traitement.then(repondre, (erreur) => repondre({ ok: false, message: String(erreur) }));
  return true;
});

// A closed tab's address is of no more use.
chrome.tabs.onRemoved.addListener((idOnglet) => {
  chrome.storage.session.remove(cleOnglet(idOnglet));
});
