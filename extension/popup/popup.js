// The toolbar button's window: is the program there, is this tab a contest it opened, and what
// the last form preparation gave. Every answer comes from the service worker.
'use strict';

const $ = (id) => document.getElementById(id);

// The tab the popup was opened over. Its address is readable for http/https tabs (the content
// scripts' match gives that access); otherwise the worker gives the one its content script saw.
async function ongletActif() {
  const [onglet] = await chrome.tabs.query({ active: true, currentWindow: true });
  return onglet || null;
}

function texteRemplissage(dernier) {
  if (!dernier || typeof dernier.remplis !== 'number') return 'Aucun formulaire préparé pour l\'instant';
  const pluriel = dernier.remplis > 1 ? 's' : '';
  return `${dernier.remplis} champ${pluriel} rempli${pluriel} sur ${dernier.total}`;
}

let etat = { url: '', participation_url: '' };

async function actualiser() {
  const onglet = await ongletActif();
  const reponse = await chrome.runtime.sendMessage({
    type: 'etat', url: (onglet && onglet.url) || '', idOnglet: onglet ? onglet.id : undefined,
  });
  etat = { url: reponse.url || '', participation_url: reponse.participation_url || '' };
  const connexion = $('connexion');
  connexion.textContent = reponse.en_ligne ? '✅ Ludavia est lancé' : 'Ludavia n\'est pas lancé';
  connexion.classList.toggle('hors-ligne', !reponse.en_ligne);
  $('concours').textContent = reponse.concours
    ? '🎁 ' + reponse.titre
    : 'Cette page n\'est pas un concours ouvert par Ludavia';
  // A report needs an address to attach to.
  const sansAdresse = !etat.url;
  $('valide').disabled = sansAdresse;
  $('refus').disabled = sansAdresse;
  $('remplissage').textContent = texteRemplissage(reponse.dernier_remplissage);
}

async function envoyer(statut) {
  const avis = $('avis');
  $('valide').disabled = true;
  $('refus').disabled = true;
  let reponse;
  try {
    reponse = await chrome.runtime.sendMessage({
      type: 'statut', statut, participation_url: etat.participation_url, url: etat.url,
    });
  } catch {
    reponse = null;
  }
  $('valide').disabled = false;
  $('refus').disabled = false;
  if (reponse && reponse.ok && reponse.ignore) {
    avis.textContent = 'Ludavia ne connaît pas cette page : rien n\'a été enregistré';
    avis.classList.add('erreur');
  } else if (reponse && reponse.ok) {
    avis.textContent = statut === 'valide' ? 'Participation enregistrée' : 'Non-participation enregistrée';
    avis.classList.remove('erreur');
  } else {
    avis.textContent = (reponse && reponse.message) || 'Ludavia n\'a pas pu enregistrer votre choix';
    avis.classList.add('erreur');
  }
}

$('valide').addEventListener('click', () => envoyer('valide'));
$('refus').addEventListener('click', () => envoyer('non_participe'));
$('reglages').addEventListener('click', (evenement) => {
  evenement.preventDefault();
  chrome.runtime.openOptionsPage();
});

actualiser();
