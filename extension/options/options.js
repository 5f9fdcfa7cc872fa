// The profile the form assistant uses, kept in chrome.storage.local only: this page never
// sends it anywhere.
'use strict';

const CHAMPS = ['civilite', 'prenom', 'nom', 'email', 'telephone', 'date_naissance',
  'adresse', 'code_postal', 'ville', 'pays'];

const formulaire = document.getElementById('profil');
const message = document.getElementById('message');

function annoncer(texte, erreur = false) {
  message.textContent = texte;
  message.classList.toggle('erreur', erreur);
}

function afficher(profil) {
  for (const nom of CHAMPS) {
    document.getElementById(nom).value = profil && typeof profil[nom] === 'string' ? profil[nom] : '';
  }
}

async function charger() {
  try {
    const { profil } = await chrome.storage.local.get('profil');
    afficher(profil);
  } catch (e) {
    annoncer('Impossible de lire votre profil : ' + e.message, true);
  }
}

formulaire.addEventListener('submit', async (evenement) => {
  evenement.preventDefault();
  const profil = {};
  for (const nom of CHAMPS) profil[nom] = document.getElementById(nom).value.trim();
  try {
    await chrome.storage.local.set({ profil });
    annoncer('Profil enregistré sur cet ordinateur');
  } catch (e) {
    annoncer("Le profil n'a pas pu être enregistré : " + e.message, true);
  }
});

document.getElementById('effacer').addEventListener('click', async () => {
  try {
    // The figures of the last filling may sit in either storage area: both are emptied.
    await chrome.storage.local.remove(['profil', 'dernier_remplissage']);
    await chrome.storage.session.remove('dernier_remplissage');
    afficher(null);
    annoncer('Données effacées');
  } catch (e) {
    annoncer("Les données n'ont pas pu être effacées : " + e.message, true);
  }
});

charger();
