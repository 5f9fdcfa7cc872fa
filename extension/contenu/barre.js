// The participation bar: on a contest page the program opened, a small bar at the bottom of the
// page lets you report what you did and read the stored answers. It lives in a closed shadow
// root, so the page's styles cannot break it and the page's scripts cannot read it. Everything
// that comes from the page or from the program is inserted as text, never as HTML.
(function () {
  'use strict';

  // Only the top frame of a page gets the bar; a second injection changes nothing.
  if (window.top !== window || globalThis.ludaviaBarreChargee) return;
  globalThis.ludaviaBarreChargee = true;

  const ID_HOTE = 'ludavia-barre';
  const DUREE_AVIS_MS = 15000;

  const STYLE = `
    :host { all: initial; }
    * { box-sizing: border-box; }
    .cadre {
      font: 13px/1.4 system-ui, -apple-system, "Segoe UI", Roboto, sans-serif; color: #1f2937;
      background: #fff; border: 1px solid #cbd5e1; border-top: 3px solid #2563eb; border-radius: 10px;
      box-shadow: 0 6px 24px rgba(15, 23, 42, .18); padding: 8px 10px; max-width: 460px;
    }
    .ligne { display: flex; align-items: center; gap: 6px; flex-wrap: wrap; }
    .actions { margin-top: 6px; }
    .titre { font-weight: 600; flex: 1 1 180px; min-width: 0; overflow-wrap: anywhere; }
    button {
      font: inherit; cursor: pointer; border: 1px solid #cbd5e1; background: #f8fafc; color: #1f2937;
      border-radius: 6px; padding: 3px 8px;
    }
    button:hover { background: #e2e8f0; }
    button.principal { background: #2563eb; border-color: #2563eb; color: #fff; }
    button.principal:hover { background: #1d4ed8; }
    button.fermer { border: none; background: transparent; font-size: 15px; padding: 0 4px; }
    .reponses { margin-top: 8px; border-top: 1px solid #e2e8f0; padding-top: 6px; max-height: 40vh; overflow: auto; }
    .reponses p { margin: 0 0 6px; white-space: pre-wrap; overflow-wrap: anywhere; }
    .etiquette { font-weight: 600; }
    .avis { margin-top: 6px; color: #1e3a8a; }
    .avis.erreur { color: #b91c1c; }
    .avis:empty { display: none; }
    [hidden] { display: none !important; }
  `;

  let hote = null;
  let racine = null;
  let avis = null;
  let minuterieAvis = 0;

  function creer(balise, classe, texte) {
    const el = document.createElement(balise);
    if (classe) el.className = classe;
    if (texte !== undefined) el.textContent = texte;
    return el;
  }

  function bouton(texte, classe, action) {
    const b = creer('button', classe, texte);
    b.type = 'button';
    b.addEventListener('click', action);
    return b;
  }

  // The host sits outside the page's flow: fixed at the bottom right, above everything, so the
  // page's content does not move. Inline declarations marked important win over the page's CSS.
  function preparerHote() {
    if (hote && hote.isConnected) return;
    hote = document.createElement('div');
    hote.id = ID_HOTE;
    hote.setAttribute('style', [
      'all: initial !important', 'position: fixed !important', 'right: 12px !important',
      'bottom: 12px !important', 'z-index: 2147483647 !important', 'display: block !important',
      'max-width: calc(100vw - 24px) !important',
    ].join(';'));
    racine = hote.attachShadow({ mode: 'closed' });
    const style = document.createElement('style');
    style.textContent = STYLE;
    racine.append(style);
    avis = null;
    (document.body || document.documentElement).append(hote);
  }

  function fermer() {
    clearTimeout(minuterieAvis);
    hote?.remove();
    hote = null;
    racine = null;
    avis = null;
  }

  // A short notice in the bar, or alone in a small frame when there is no bar on this page.
  function afficherAvis(texte, erreur = false) {
    preparerHote();
    if (!avis) {
      let cadre = racine.querySelector('.cadre');
      if (!cadre) {
        cadre = creer('div', 'cadre');
        const ligne = creer('div', 'ligne');
        ligne.append(creer('span', 'titre', '🎁 Ludavia'),
          bouton('✕', 'fermer', fermer));
        ligne.lastChild.setAttribute('aria-label', 'Fermer');
        ligne.lastChild.title = 'Fermer';
        cadre.append(ligne);
        cadre.dataset.seul = '1';
        racine.append(cadre);
      }
      avis = creer('div', 'avis');
      avis.setAttribute('role', 'status');
      cadre.append(avis);
    }
    avis.textContent = String(texte);
    avis.classList.toggle('erreur', erreur);
    clearTimeout(minuterieAvis);
    minuterieAvis = setTimeout(() => {
      // A notice alone goes away with its frame; in the bar, only the text goes.
      if (racine && racine.querySelector('.cadre[data-seul]')) fermer();
      else if (avis) avis.textContent = '';
    }, DUREE_AVIS_MS);
  }

  async function envoyerStatut(statut, boutons) {
    boutons.forEach((b) => { b.disabled = true; });
    let reponse;
    try {
      reponse = await chrome.runtime.sendMessage({
        type: 'statut', statut, participation_url: etat.participation_url, url: location.href,
      });
    } catch {
      reponse = { ok: false, message: 'L\'extension ne répond pas : rechargez la page' };
    }
    boutons.forEach((b) => { b.disabled = false; });
    if (reponse && reponse.ok && reponse.ignore) {
      afficherAvis('Ludavia ne connaît pas cette page : rien n\'a été enregistré', true);
    } else if (reponse && reponse.ok) {
      afficherAvis(statut === 'valide' ? 'Participation enregistrée' : 'Non-participation enregistrée');
    } else {
      afficherAvis((reponse && reponse.message) || 'Ludavia n\'a pas pu enregistrer votre choix', true);
    }
  }

  async function copier(texte) {
    try {
      await navigator.clipboard.writeText(texte);
      return true;
    } catch {
      // navigator.clipboard exists on secure pages only; on an http page the older copy
      // command still works from a click.
      const zone = creer('textarea');
      zone.value = texte;
      zone.setAttribute('style', 'position: fixed; left: -9999px; top: 0;');
      racine.append(zone);
      zone.select();
      let fait = false;
      try { fait = document.execCommand('copy'); } catch { fait = false; }
      zone.remove();
      return fait;
    }
  }

  const etat = { titre: '', participation_url: '' };

  function afficherBarre(page) {
    etat.titre = page.titre || '';
    etat.participation_url = page.participation_url || '';
    preparerHote();
    const cadre = creer('div', 'cadre');
    cadre.setAttribute('role', 'region');
    cadre.setAttribute('aria-label', 'Ludavia');

    // The title and the close button on top, the actions below.
    const entete = creer('div', 'ligne');
    entete.append(creer('span', 'titre', '🎁 Ludavia — ' + etat.titre));
    const ligne = creer('div', 'ligne actions');
    const valide = bouton('✅ J\'ai participé', 'principal', () => envoyerStatut('valide', [valide, refus]));
    const refus = bouton('🚫 Je ne participe pas', '', () => envoyerStatut('non_participe', [valide, refus]));
    ligne.append(valide, refus);

    let panneau = null;
    const reponses = page.reponses;
    if (reponses && typeof reponses === 'object') {
      panneau = creer('div', 'reponses');
      panneau.hidden = true;
      const texteReponses = String(reponses.reponses ?? '');
      const pReponses = creer('p');
      pReponses.append(creer('span', 'etiquette', 'Réponses : '), document.createTextNode(texteReponses));
      panneau.append(pReponses);
      if (reponses.principe) {
        const pPrincipe = creer('p');
        pPrincipe.append(creer('span', 'etiquette', 'Principe : '), document.createTextNode(String(reponses.principe)));
        panneau.append(pPrincipe);
      }
      panneau.append(bouton('Copier les réponses', '', async () => {
        const fait = await copier(texteReponses);
        afficherAvis(fait ? 'Réponses copiées' : 'Copie impossible : sélectionnez le texte', !fait);
      }));
      const deplier = bouton('💡 Réponses', '', () => {
        panneau.hidden = !panneau.hidden;
        deplier.setAttribute('aria-expanded', String(!panneau.hidden));
      });
      deplier.setAttribute('aria-expanded', 'false');
      ligne.append(deplier);
    }
    const croix = bouton('✕', 'fermer', fermer);
    croix.setAttribute('aria-label', 'Fermer');
    croix.title = 'Fermer';
    entete.append(croix);
    cadre.append(entete, ligne);
    if (panneau) cadre.append(panneau);
    // A notice shown before the bar (a form prepared very early) stays below it.
    const ancien = racine.querySelector('.cadre');
    if (ancien) {
      ancien.remove();
      avis = null;
    }
    racine.append(cadre);
  }

  chrome.runtime.onMessage.addListener((message, _expediteur, repondre) => {
    if (!message || typeof message !== 'object') return false;
    if (message.type === 'message') {
      afficherAvis(String(message.texte ?? ''));
      return false;
    }
    if (message.type === 'remplir') {
      let resultat = { remplis: 0, total: 0 };
      try {
        if (typeof globalThis.ludaviaRemplirFormulaire === 'function') {
          resultat = globalThis.ludaviaRemplirFormulaire(document, message.profil) || resultat;
        }
        afficherAvis(`${resultat.remplis} champ${resultat.remplis > 1 ? 's' : ''} rempli${resultat.remplis > 1 ? 's' : ''} sur ${resultat.total}`);
      } catch {
        afficherAvis('Le formulaire de cette page n\'a pas pu être préparé', true);
      }
      repondre({ remplis: Number(resultat.remplis) || 0, total: Number(resultat.total) || 0 });
      return false;
    }
    return false;
  });

  chrome.runtime.sendMessage({ type: 'page' }).then((page) => {
    if (page && page.concours === true) afficherBarre(page);
  }, () => {
    // The extension was reloaded under this page: its old script has no one to talk to.
  });
})();
