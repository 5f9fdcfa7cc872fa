// Fills the identity fields of a contest form from the profile kept in this browser.
// Loaded on every page before contenu/barre.js, in the same isolated world: it only defines
// one function, and does nothing until barre.js calls it (after the program allowed it).
// It never submits, never ticks a box and never replaces what the user typed.
(function () {
  'use strict';

  const BLEU = '#2563eb';

  // Types of <input> the assistant never touches.
  const TYPES_IGNORES = new Set(['hidden', 'checkbox', 'submit', 'button', 'reset', 'image',
    'password', 'file', 'range', 'color', 'search']);

  // Lower case, without accents, every run of other characters made one space; camelCase names
  // (firstName) are split first so that names and ids read like labels.
  function normaliser(texte) {
    return String(texte || '')
      .replace(/([a-z])([A-Z])/g, '$1 $2')
      .normalize('NFD').replace(/[\u0300-\u036f]/g, '')
      .toLowerCase()
      .replace(/[^a-z0-9]+/g, ' ')
      .trim();
  }

  // The autocomplete token decides before anything else: the site says what it wants.
  const AUTOCOMPLETE = {
    'given-name': 'prenom', 'family-name': 'nom', 'name': 'nom_complet', 'email': 'email',
    'tel': 'telephone', 'tel-national': 'telephone', 'bday': 'date_naissance',
    'bday-day': 'naissance_jour', 'bday-month': 'naissance_mois', 'bday-year': 'naissance_annee',
    'street-address': 'adresse', 'address-line1': 'adresse', 'postal-code': 'code_postal',
    'address-level2': 'ville', 'country': 'pays', 'country-name': 'pays',
    'honorific-prefix': 'civilite', 'sex': 'civilite',
  };

  // Fields that look like identity fields by a word but are something else: filling them
  // with the profile would be wrong (a user name, a birth place, a second address line).
  const EXCLUS = /\b(utilisateur|username|user name|user id|pseudo|login|identifiant|mot de passe|password|captcha|parrain|parrainage|recherche|search|code promo|promo|lieu de naissance|ville de naissance|pays de naissance|departement de naissance|nom de naissance|jeune fille|complement|line ?2|ligne ?2|address ?2|adresse ?2|batiment|appartement|etage|entreprise|societe|company|enfant|ami|amie|friend|magasin)\b/;

  const NAISSANCE = /\b(date de naissance|naissance|ne e le|ne le|nee le|nee e le|birth ?date|date of birth|birthday|birth|dob|bday|anniversaire)\b/;
  const PARTIES = [
    ['naissance_jour', /\b(jour|day|jj|dd)\b/],
    ['naissance_mois', /\b(mois|month|mm)\b/],
    ['naissance_annee', /\b(annee|year|aaaa|yyyy|yy)\b/],
  ];

  // The kind of field a text speaks of, or null. The order matters: « Adresse e-mail » is an
  // e-mail, « Code postal » is not an address, « Prénom » is not a « Nom ».
  function genreDuTexte(texte) {
    const t = normaliser(texte);
    if (!t || EXCLUS.test(t)) return null;
    if (/\b(nom et prenom|prenom et nom|nom prenom|prenom nom|nom complet|full ?name)\b/.test(t)) return 'nom_complet';
    if (/\b(prenom|prenoms|first ?name|given ?name|fname|forename)\b/.test(t)) return 'prenom';
    if (/\b(e ?mail|courriel|mail|adresse electronique)\b/.test(t)) return 'email';
    if (NAISSANCE.test(t) || /\b(jj|dd) (mm) (aaaa|yyyy)\b/.test(t)) {
      const parties = PARTIES.filter(([, motif]) => motif.test(t));
      return parties.length === 1 ? parties[0][0] : 'date_naissance';
    }
    if (/\b(telephone|tel|portable|mobile|phone|gsm|cellulaire)\b/.test(t)) return 'telephone';
    if (/\b(code postal|codepostal|cp|zip|zipcode|postcode|post code|postal ?code|postal)\b/.test(t)) return 'code_postal';
    if (/\b(ville|city|town|commune|localite)\b/.test(t)) return 'ville';
    if (/\b(pays|country)\b/.test(t)) return 'pays';
    if (/\b(adresse|address|rue|street|voie)\b/.test(t)) return 'adresse';
    if (/\b(civilite|titre|title|genre|gender|sexe|sex|salutation|honorific)\b/.test(t)) return 'civilite';
    // « Nom » only alone or as a family name: anything else around it is another field.
    if (/^(le |votre |your |the )?nom( de famille| famille| d usage)?( obligatoire| requis)?$/.test(t)
      || /\b(last ?name|surname|family ?name|lname|nom de famille|name last)\b/.test(t)) return 'nom';
    return null;
  }

  // One piece of a birth date on its own (« Jour », a select of 1..31), without the word birth.
  function partieSeule(texte) {
    const t = normaliser(texte);
    const parties = PARTIES.filter(([, motif]) => motif.test(t));
    return parties.length === 1 ? parties[0][0] : null;
  }

  function partieParLettre(nomId) {
    const lettres = { j: 'naissance_jour', d: 'naissance_jour', m: 'naissance_mois', a: 'naissance_annee', y: 'naissance_annee' };
    const seules = normaliser(nomId).split(' ').filter((jeton) => lettres[jeton]);
    return seules.length ? lettres[seules[seules.length - 1]] : null;
  }

  // Text of a node without what its controls hold (a wrapping label also holds the options
  // of its select).
  function texteSansChamps(noeud) {
    let texte = '';
    const parcours = document.createTreeWalker(noeud, NodeFilter.SHOW_TEXT, {
      acceptNode(n) {
        for (let p = n.parentElement; p && p !== noeud.parentElement; p = p.parentElement) {
          if (/^(SELECT|OPTION|TEXTAREA|SCRIPT|STYLE|BUTTON)$/.test(p.tagName)) return NodeFilter.FILTER_REJECT;
        }
        return NodeFilter.FILTER_ACCEPT;
      },
    });
    while (parcours.nextNode()) texte += ' ' + parcours.currentNode.nodeValue;
    return texte.trim();
  }

  function parIds(ids) {
    return String(ids || '').split(/\s+/).filter(Boolean)
      .map((id) => document.getElementById(id)).filter(Boolean)
      .map(texteSansChamps).join(' ');
  }

  // What a user reads for the field: its labels, ARIA names, placeholder and title.
  function texteEtiquette(el) {
    const morceaux = [];
    if (el.labels) for (const l of el.labels) morceaux.push(texteSansChamps(l));
    morceaux.push(el.getAttribute('aria-label') || '', parIds(el.getAttribute('aria-labelledby')),
      el.getAttribute('placeholder') || '', el.getAttribute('title') || '');
    return morceaux.join(' ').trim();
  }

  const CONTROLES = 'input:not([type=hidden]), select, textarea';

  // A label written beside the field without being tied to it: the nearest earlier sibling
  // with text, going up while the ancestor holds only this field.
  function texteVoisin(el) {
    for (let n = el; n && n.parentElement && n !== document.body; n = n.parentElement) {
      for (let s = n.previousElementSibling; s; s = s.previousElementSibling) {
        if (s.matches(CONTROLES) || s.querySelector(CONTROLES)) return '';
        const t = texteSansChamps(s);
        if (t) return t;
      }
      if (n.parentElement.querySelectorAll(CONTROLES).length > 1) return '';
    }
    return '';
  }

  // Text around a small group of fields (a fieldset legend, a group label, the words beside
  // three selects): this is where « Date de naissance » is written for day, month and year.
  function texteContexte(el) {
    const morceaux = [];
    const groupe = el.closest('fieldset, [role=group], [role=radiogroup]');
    if (groupe) {
      const legende = groupe.querySelector('legend');
      morceaux.push(legende ? texteSansChamps(legende) : '', groupe.getAttribute('aria-label') || '',
        parIds(groupe.getAttribute('aria-labelledby')));
    }
    let n = el.parentElement;
    for (let i = 0; i < 3 && n && n !== document.body; i++, n = n.parentElement) {
      if (n.querySelectorAll(CONTROLES).length > 4) break;
      morceaux.push(texteSansChamps(n));
      for (let s = n.previousElementSibling; s; s = s.previousElementSibling) {
        if (s.matches(CONTROLES) || s.querySelector(CONTROLES)) break;
        const t = texteSansChamps(s);
        if (t) { morceaux.push(t); break; }
      }
    }
    return morceaux.join(' ');
  }

  const MOIS = [
    ['janvier', 'janv', 'january', 'jan'], ['fevrier', 'fevr', 'fev', 'february', 'feb'],
    ['mars', 'march', 'mar'], ['avril', 'avr', 'april', 'apr'], ['mai', 'may'],
    ['juin', 'june', 'jun'], ['juillet', 'juil', 'july', 'jul'], ['aout', 'august', 'aug'],
    ['septembre', 'sept', 'sep', 'september'], ['octobre', 'oct', 'october'],
    ['novembre', 'nov', 'november'], ['decembre', 'dec', 'december'],
  ];

  // Which piece of a date the options of a select list.
  function partieDesOptions(select) {
    const textes = [...select.options].map((o) => normaliser(o.text)).filter(Boolean);
    const nombres = textes.filter((t) => /^\d+$/.test(t)).map(Number);
    if (textes.filter((t) => MOIS.some((noms) => noms.includes(t))).length >= 12) return 'naissance_mois';
    if (nombres.filter((v) => v >= 1900 && v <= 2100).length >= 10) return 'naissance_annee';
    if (nombres.length >= 28 && Math.max(...nombres) === 31) return 'naissance_jour';
    if (nombres.length === 12 && Math.max(...nombres) === 12) return 'naissance_mois';
    return null;
  }

  function visible(el) {
    if (el.disabled || el.readOnly) return false;
    if (el.checkVisibility && !el.checkVisibility({ visibilityProperty: true, opacityProperty: false })) return false;
    const style = getComputedStyle(el);
    if (style.visibility === 'hidden' || style.display === 'none') return false;
    if (el.type === 'radio') return true; // radios are often drawn by their label
    const r = el.getBoundingClientRect();
    return r.width > 0 && r.height > 0;
  }

  function genreDuChamp(el) {
    // "section-x shipping given-name": the field kind is the last token.
    const jeton = (el.getAttribute('autocomplete') || '').trim().toLowerCase().split(/\s+/).pop();
    if (AUTOCOMPLETE[jeton]) return AUTOCOMPLETE[jeton];
    const nomId = [el.name, el.id].filter(Boolean).join(' ');
    const etiquette = texteEtiquette(el);
    // A user name or a promo code stays untouched even if its name looks like « nom ».
    if (EXCLUS.test(normaliser(etiquette)) || EXCLUS.test(normaliser(nomId))) return null;
    let genre = genreDuTexte(nomId);
    if (!genre && el.type === 'email') genre = 'email';
    if (!genre && el.type === 'tel') genre = 'telephone';
    if (!genre) genre = genreDuTexte(etiquette);
    if (!genre && !etiquette) genre = genreDuTexte(texteVoisin(el));
    if (!genre && el.type === 'date' && NAISSANCE.test(normaliser(texteContexte(el)))) genre = 'date_naissance';
    if (!genre) {
      // Day, month and year in a row: the words « Date de naissance » are written once for all.
      const partie = partieSeule(nomId + ' ' + etiquette)
        || (el.tagName === 'SELECT' ? partieDesOptions(el) : null);
      if (partie && NAISSANCE.test(normaliser(texteContexte(el)))) genre = partie;
    }
    // A select or a short box cannot hold a whole date: it is one piece of it, told by its
    // label, its options or the last letter of its name (naissance[j], dob_m, bday-y).
    if (genre === 'date_naissance' && (el.tagName === 'SELECT' || (el.maxLength > 0 && el.maxLength <= 4))) {
      genre = partieSeule(etiquette) || partieSeule(nomId)
        || (el.tagName === 'SELECT' ? partieDesOptions(el) : null) || partieParLettre(nomId);
      if (!genre) return null;
    }
    if (genre === 'civilite' && el.tagName !== 'SELECT') return null;
    return genre;
  }

  // ---- Values -----------------------------------------------------------------------------

  const CIVILITES = {
    'Mme': ['mme', 'madame', 'mrs', 'ms', 'mlle', 'mademoiselle', 'miss', 'f', 'femme', 'female', 'woman'],
    'M.': ['m', 'mr', 'monsieur', 'h', 'homme', 'male', 'man'],
  };
  const PAYS = { france: ['france', 'fr', 'fra', 'republique francaise'] };

  function dateDuProfil(profil) {
    const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(String(profil.date_naissance || ''));
    return m ? { annee: m[1], mois: m[2], jour: m[3] } : null;
  }

  // The values the profile gives for a field kind: the first is written in a text field, all
  // of them are compared with the options of a select or the values of radios.
  function valeurs(genre, profil, el) {
    const texte = (v) => (v === undefined || v === null ? '' : String(v).trim());
    const date = dateDuProfil(profil);
    switch (genre) {
      case 'civilite': return CIVILITES[texte(profil.civilite)] || [];
      case 'nom_complet': {
        const v = [texte(profil.prenom), texte(profil.nom)].filter(Boolean).join(' ');
        return v ? [v] : [];
      }
      case 'pays': {
        const v = texte(profil.pays);
        return v ? [v, ...(PAYS[normaliser(v)] || [])] : [];
      }
      case 'date_naissance': {
        if (!date) return [];
        if (el.type === 'date') return [`${date.annee}-${date.mois}-${date.jour}`];
        const format = normaliser(el.getAttribute('placeholder') + ' ' + texteEtiquette(el));
        if (/\b(aaaa|yyyy) mm (jj|dd)\b/.test(format)) return [`${date.annee}-${date.mois}-${date.jour}`];
        if (/\bmm dd yyyy\b/.test(format)) return [`${date.mois}/${date.jour}/${date.annee}`];
        return [`${date.jour}/${date.mois}/${date.annee}`];
      }
      case 'naissance_jour': return date ? [date.jour, String(Number(date.jour))] : [];
      case 'naissance_mois': return date ? [date.mois, String(Number(date.mois)), ...MOIS[Number(date.mois) - 1]] : [];
      case 'naissance_annee': return date ? [date.annee] : [];
      default: {
        const v = texte(profil[genre]);
        return v ? [v] : [];
      }
    }
  }

  // ---- Writing ----------------------------------------------------------------------------

  // Framework-controlled inputs keep their own copy of the value and ignore a plain assignment:
  // write through the native setter, then tell them with the events a user's typing sends.
  function ecrire(el, propriete, valeur) {
    const proto = Object.getPrototypeOf(el);
    const descripteur = Object.getOwnPropertyDescriptor(proto, propriete)
      || Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, propriete);
    descripteur.set.call(el, valeur);
    el.dispatchEvent(new Event('input', { bubbles: true }));
    el.dispatchEvent(new Event('change', { bubbles: true }));
  }

  function souligner(el) {
    el.style.outline = `2px solid ${BLEU}`;
    el.style.outlineOffset = '1px';
  }

  // A value the user typed: not empty and not what the page put there.
  function saisiParUtilisateur(el) {
    if (el.tagName === 'SELECT') {
      const parDefaut = [...el.options].findIndex((o) => o.defaultSelected);
      return el.selectedIndex !== (parDefaut === -1 ? 0 : parDefaut);
    }
    return el.value !== '' && el.value !== el.defaultValue;
  }

  function optionCorrespondante(select, candidats) {
    const voulus = candidats.map(normaliser).filter(Boolean);
    const nombres = voulus.filter((v) => /^\d+$/.test(v)).map(Number);
    for (const o of select.options) {
      if (o.disabled) continue;
      for (const t of [normaliser(o.value), normaliser(o.text)]) {
        if (!t) continue;
        if (voulus.includes(t)) return o;
        if (/^\d+$/.test(t) && nombres.includes(Number(t))) return o;
      }
    }
    return null;
  }

  // A field that already holds the profile's value counts as filled (a second call reports
  // the same figures); any other value the user typed is left alone.
  function remplirChamp(el, genre, profil) {
    const candidats = valeurs(genre, profil, el);
    if (!candidats.length) return false;
    if (el.tagName === 'SELECT') {
      const option = optionCorrespondante(el, candidats);
      if (!option) return false;
      if (!option.selected) {
        if (saisiParUtilisateur(el)) return false;
        ecrire(el, 'value', option.value);
      }
    } else if (el.value !== candidats[0]) {
      if (saisiParUtilisateur(el)) return false;
      ecrire(el, 'value', candidats[0]);
    }
    souligner(el);
    return true;
  }

  function texteRadio(radio) {
    const morceaux = [radio.value];
    if (radio.labels) for (const l of radio.labels) morceaux.push(texteSansChamps(l));
    morceaux.push(radio.getAttribute('aria-label') || '', parIds(radio.getAttribute('aria-labelledby')));
    return morceaux;
  }

  // A civility group: radios sharing a name whose values or labels are Mme / M. and the like.
  function estGroupeCivilite(radios) {
    const tous = Object.values(CIVILITES).flat();
    const reconnus = radios.filter((r) => texteRadio(r).some((t) => tous.includes(normaliser(t))));
    if (reconnus.length >= 2) return true;
    const nom = normaliser(radios[0].name + ' ' + texteContexte(radios[0]));
    return genreDuTexte(nom) === 'civilite' && reconnus.length >= 1;
  }

  function remplirRadios(radios, profil) {
    const voulus = CIVILITES[String(profil.civilite || '').trim()];
    const utilisateur = radios.some((r) => r.checked !== r.defaultChecked);
    if (!voulus) return false;
    const choisi = radios.find((r) => texteRadio(r).some((t) => voulus.includes(normaliser(t))));
    if (!choisi) return false;
    if (!choisi.checked) {
      if (utilisateur) return false;
      ecrire(choisi, 'checked', true);
    }
    souligner(choisi);
    return true;
  }

  // ---- The entry point --------------------------------------------------------------------

  globalThis.ludaviaRemplirFormulaire = function (racine, profil) {
    racine = racine || document;
    profil = profil || {};
    const reconnus = [];
    const groupesRadio = new Map();
    for (const el of racine.querySelectorAll('input, select, textarea')) {
      const type = (el.type || '').toLowerCase();
      if (el.tagName === 'INPUT' && TYPES_IGNORES.has(type)) continue;
      if (!visible(el)) continue;
      if (type === 'radio') {
        const cle = (el.form ? 'f' : 'd') + '\u0000' + el.name;
        if (!el.name) continue;
        if (!groupesRadio.has(cle)) groupesRadio.set(cle, []);
        groupesRadio.get(cle).push(el);
        continue;
      }
      const genre = genreDuChamp(el);
      if (genre) reconnus.push({ el, genre, formulaire: el.form || null });
    }
    for (const radios of groupesRadio.values()) {
      if (estGroupeCivilite(radios)) {
        reconnus.push({ el: radios[0], radios, genre: 'civilite', formulaire: radios[0].form || null });
      }
    }

    // A page may hold a search box or a newsletter form beside the contest form: only the form
    // with the most identity fields is filled.
    const parFormulaire = new Map();
    for (const r of reconnus) {
      if (!parFormulaire.has(r.formulaire)) parFormulaire.set(r.formulaire, []);
      parFormulaire.get(r.formulaire).push(r);
    }
    let choisis = [];
    for (const liste of parFormulaire.values()) if (liste.length > choisis.length) choisis = liste;
    // Document order, so that the list reads like the form.
    choisis.sort((a, b) => (a.el.compareDocumentPosition(b.el) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1));

    const champs = [];
    let remplis = 0;
    for (const r of choisis) {
      let rempli = false;
      try {
        rempli = r.radios ? remplirRadios(r.radios, profil) : remplirChamp(r.el, r.genre, profil);
      } catch (e) {
        rempli = false;
      }
      if (rempli) remplis++;
      const nom = r.genre.startsWith('naissance_') ? 'date_naissance' : r.genre;
      const champ = { nom, rempli };
      if (nom !== r.genre) champ.partie = r.genre.slice('naissance_'.length);
      champs.push(champ);
    }
    return { remplis, total: choisis.length, champs };
  };
})();
