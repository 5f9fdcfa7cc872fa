// The extension's form assistant: the filling logic on forms shaped like real contest forms,
// the options page that keeps the profile, and the whole chain with the program.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import { dirname, join, extname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { EXTENSION, ID_EXTENSION, lancerChromium } from './extension_outils.mjs';
import { demarrer, ADRESSE } from './programme.mjs';
import { serveurConcours, concours } from './serveur_concours.mjs';

const ICI = dirname(fileURLToPath(import.meta.url));
const FORMULAIRES = join(ICI, 'formulaires');
const REMPLIR = join(EXTENSION, 'assistant', 'remplir.js');

const PROFIL = {
  civilite: 'Mme', prenom: 'Élodie', nom: 'Marchand', email: 'elodie.marchand@exemple.fr',
  telephone: '06 12 34 56 78', date_naissance: '1987-03-09', adresse: '12 rue des Tilleuls',
  code_postal: '69003', ville: 'Lyon', pays: 'France',
};

// A page server for the forms; it keeps every request it receives (address and body).
async function serveurPages() {
  const requetes = [];
  const serveur = createServer((requete, reponse) => {
    let corps = '';
    requete.on('data', (morceau) => { corps += morceau; });
    requete.on('end', () => {
      requetes.push({ url: requete.url, corps });
      // /concours/1 is the contest page the program opens: the classic form.
      const chemin = requete.url === '/concours/1' ? '/classique.html' : requete.url.split('?')[0];
      const fichier = join(FORMULAIRES, chemin.replace(/\.\./g, ''));
      if (!existsSync(fichier)) { reponse.writeHead(404); reponse.end(); return; }
      const type = extname(fichier) === '.js' ? 'text/javascript' : 'text/html';
      reponse.writeHead(200, { 'Content-Type': `${type}; charset=utf-8` });
      reponse.end(readFileSync(fichier));
    });
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return {
    port: serveur.address().port,
    requetes,
    fermer: () => new Promise((ok) => { serveur.closeAllConnections(); serveur.close(ok); }),
  };
}

// Reads each field of a table: a value for text fields and selects, a state for radios and
// boxes, and whether the assistant outlined it.
function lireChamps(selecteurs) {
  return selecteurs.map((s) => {
    const el = document.querySelector(s);
    if (!el) return { absent: s };
    const coche = el.type === 'radio' || el.type === 'checkbox';
    return { valeur: coche ? el.checked : el.value, souligne: /2px/.test(el.style.outline) && /37, 99, 235|#2563eb/i.test(el.style.outline) };
  });
}

// Each form, the values the profile must give to its fields ('' or false: left alone), and
// the figures the assistant reports. `avant` plays what the user typed before asking.
const CAS = [
  {
    fichier: 'classique.html', remplis: 11, total: 11,
    champs: [
      ['#civ-mme', true], ['#civ-m', false], ['#f_prenom', 'Élodie'], ['#f_nom', 'Marchand'],
      ['#f_mail', 'elodie.marchand@exemple.fr'], ['#f_tel', '06 12 34 56 78'],
      ['[name="participant[naissance][j]"]', '9'], ['[name="participant[naissance][m]"]', '03'],
      ['[name="participant[naissance][a]"]', '1987'], ['#f_adresse', '12 rue des Tilleuls'],
      ['#f_adresse2', ''], ['#f_cp', '69003'], ['#f_ville', 'Lyon'], ['#f_site', ''],
      ['#f_reglement', false], ['#f_lettre', false],
      // The search box and the newsletter box of the header are another form.
      ['[name=q]', ''], ['[name=newsletter_email]', ''],
    ],
  },
  {
    fichier: 'sans_for.html', remplis: 9, total: 9,
    champs: [
      ['[name=titre][value=Madame]', true], ['[name=titre][value=Monsieur]', false],
      ['[name=champ1]', 'Élodie'], ['[name=champ2]', 'Marchand'], ['[name=champ3]', 'elodie.marchand@exemple.fr'],
      ['[name=champ4]', '06 12 34 56 78'], ['[name=champ5]', '09/03/1987'], ['[name=champ6]', '12 rue des Tilleuls'],
      ['[name=champ7]', '69003'], ['[name=champ8]', 'Lyon'], ['[name=champ9]', false],
    ],
  },
  {
    fichier: 'controle.html', remplis: 10, total: 10,
    champs: [
      ['#r-civ', 'mme'], ['#r-prenom', 'Élodie'], ['#r-nom', 'Marchand'], ['#r-email', 'elodie.marchand@exemple.fr'],
      ['#r-tel', '06 12 34 56 78'], ['#r-naissance', '1987-03-09'], ['#r-adresse', '12 rue des Tilleuls'],
      ['#r-cp', '69003'], ['#r-ville', 'Lyon'], ['#r-pays', 'FR'], ['[data-cle=optin]', false],
    ],
    // What the page's own state holds once the test submits it.
    etat: {
      civilite: 'mme', prenom: 'Élodie', nom: 'Marchand', email: 'elodie.marchand@exemple.fr',
      telephone: '06 12 34 56 78', naissance: '1987-03-09', adresse: '12 rue des Tilleuls',
      cp: '69003', ville: 'Lyon', pays: 'FR', optin: false,
    },
  },
  {
    fichier: 'anglais.html', remplis: 10, total: 10,
    champs: [
      ['#title', 'Mrs'], ['#fn', 'Élodie'], ['#ln', 'Marchand'], ['#em', 'elodie.marchand@exemple.fr'],
      ['#ph', '06 12 34 56 78'], ['#dob', '1987-03-09'], ['#st', '12 rue des Tilleuls'], ['#zip', '69003'],
      ['#city', 'Lyon'], ['#country', 'FR'], ['[name=terms]', false],
    ],
  },
  {
    fichier: 'deja_saisi.html', remplis: 2, total: 4,
    avant: [['#p', 'Camille'], ['#m', 'camille@perso.fr']],
    champs: [
      ['#u', ''], ['#mdp', ''], ['#p', 'Camille'], ['#n', 'Marchand'], ['#m', 'camille@perso.fr'],
      // The page's own "+33 " is no answer of the user's: it gives way to the profile.
      ['#t', '06 12 34 56 78'], ['#v', ''], ['#parrain', ''], ['[name=cgu]', false],
    ],
  },
];

describe('remplissage des formulaires (sans le programme)', () => {
  let navigateur;
  let pages;
  let page;
  const bilan = { remplis: 0, attendus: 0 };

  before(async () => {
    pages = await serveurPages();
    navigateur = await chromium.launch({
      executablePath: '/usr/bin/chromium',
      args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
    page = await navigateur.newPage();
  });
  after(async () => {
    console.log(`Taux de remplissage sur les cinq formulaires : ${bilan.remplis}/${bilan.attendus}`
      + ` (${(100 * bilan.remplis / bilan.attendus).toFixed(0)} %)`);
    await navigateur?.close();
    await pages?.fermer();
  });

  async function ouvrir(fichier) {
    await page.goto(`http://127.0.0.1:${pages.port}/${fichier}`);
    await page.addScriptTag({ path: REMPLIR });
    // Submissions are counted and stopped, so that a stray one shows instead of leaving the page:
    // a click on the button or requestSubmit() sends the event, form.submit() sends none.
    await page.evaluate(() => {
      window.soumissions = 0;
      document.addEventListener('submit', (e) => { window.soumissions++; e.preventDefault(); }, true);
      HTMLFormElement.prototype.submit = function () { window.soumissions++; };
    });
  }

  for (const cas of CAS) {
    test(`${cas.fichier} : chaque champ reçoit sa valeur, rien n'est envoyé ni coché`, async () => {
      await ouvrir(cas.fichier);
      for (const [selecteur, texte] of cas.avant ?? []) await page.fill(selecteur, texte);
      const adresse = page.url();
      const resultat = await page.evaluate((profil) => ludaviaRemplirFormulaire(document, profil), PROFIL);

      const lus = await page.evaluate(lireChamps, cas.champs.map(([s]) => s));
      cas.champs.forEach(([selecteur, attendu], i) => {
        assert.deepEqual(lus[i].valeur, attendu, `${cas.fichier} ${selecteur}`);
      });
      // What the assistant wrote is outlined in blue; what it left is not.
      const avant = new Map(cas.avant ?? []);
      const ecrits = cas.champs.map(([selecteur, attendu]) =>
        (attendu === true || (typeof attendu === 'string' && attendu !== '')) && !avant.has(selecteur));
      cas.champs.forEach(([selecteur], i) => {
        assert.equal(lus[i].souligne, ecrits[i], `contour de ${cas.fichier} ${selecteur}`);
      });

      assert.equal(resultat.remplis, cas.remplis, JSON.stringify(resultat.champs));
      assert.equal(resultat.total, cas.total, JSON.stringify(resultat.champs));
      assert.equal(resultat.champs.length, resultat.total);
      assert.equal(resultat.champs.filter((c) => c.rempli).length, resultat.remplis);
      assert.equal(await page.evaluate(() => window.soumissions), 0);
      assert.equal(await page.evaluate(() => document.querySelectorAll('input[type=checkbox]:checked').length), 0);
      assert.equal(page.url(), adresse);
      bilan.remplis += resultat.remplis;
      bilan.attendus += ecrits.filter(Boolean).length;

      // A second call changes nothing and reports the same figures.
      const encore = await page.evaluate((profil) => ludaviaRemplirFormulaire(document, profil), PROFIL);
      assert.deepEqual([encore.remplis, encore.total], [resultat.remplis, resultat.total]);
      assert.deepEqual(await page.evaluate(lireChamps, cas.champs.map(([s]) => s)), lus);

      if (cas.etat) {
        // The page submits only what its own state holds: values written without the events
        // (or through the element's own setter) would be lost here.
        await page.evaluate(() => document.querySelector('form').requestSubmit());
        assert.deepEqual(JSON.parse(await page.textContent('#etat')), cas.etat);
      }
    });
  }

  test('un profil incomplet remplit ce qu\'il peut et compte les autres champs', async () => {
    await ouvrir('classique.html');
    const partiel = { civilite: '', prenom: 'Élodie', nom: '', email: 'elodie.marchand@exemple.fr',
      date_naissance: '1987-02-31x', pays: 'France' };
    const r = await page.evaluate((profil) => ludaviaRemplirFormulaire(document, profil), partiel);
    assert.deepEqual([r.remplis, r.total], [2, 11]);
    assert.deepEqual(r.champs.filter((c) => c.rempli).map((c) => c.nom), ['prenom', 'email']);
    assert.deepEqual(await page.evaluate(lireChamps, ['#civ-mme', '#civ-m', '#f_nom', '[name="participant[naissance][a]"]']),
      [false, false, '', ''].map((valeur) => ({ valeur, souligne: false })));
  });

  test('un champ choisi par l\'utilisateur reste tel quel (liste, bouton radio)', async () => {
    await ouvrir('classique.html');
    await page.check('#civ-m');
    await page.selectOption('[name="participant[naissance][m]"]', '11');
    const r = await page.evaluate((profil) => ludaviaRemplirFormulaire(document, profil), PROFIL);
    assert.deepEqual([r.remplis, r.total], [9, 11]);
    const lus = await page.evaluate(lireChamps, ['#civ-mme', '#civ-m', '[name="participant[naissance][m]"]', '[name="participant[naissance][j]"]']);
    assert.deepEqual(lus.map((l) => l.valeur), [false, true, '11', '9']);
  });

  // One field per label: the words that name a profile field, and the look-alikes that must be
  // left alone (a wrong field filled is the worst fault of a form filler).
  const ETIQUETTES = [
    ['Nom', 'Marchand'], ['NOM *', 'Marchand'], ['Votre nom de famille', 'Marchand'], ['Surname', 'Marchand'],
    ['Nom d’utilisateur', ''], ['Nom de la société', ''], ['Nom de votre ami(e)', ''], ['Nom de naissance', ''],
    ['Prénom', 'Élodie'], ['First name', 'Élodie'], ['Prénom et nom', 'Élodie Marchand'],
    ['Adresse e-mail', PROFIL.email], ['Courriel de confirmation', PROFIL.email],
    ['Adresse', '12 rue des Tilleuls'], ['Complément d\'adresse', ''],
    ['Lieu de naissance', ''], ['Ville de naissance', ''],
    ['Né le', '09/03/1987'], ['Date de naissance (AAAA-MM-JJ)', '1987-03-09'],
    ['Portable', PROFIL.telephone], ['Code postal', '69003'], ['Town', 'Lyon'], ['Pays', 'France'],
    ['Code promo', ''], ['Pseudo', ''], ['Votre réponse', ''],
    // Fields a user cannot change or does not see.
    ['Ville', '', { readonly: '' }], ['Ville', '', { style: 'visibility:hidden' }],
    ['Prénom', '', { type: 'password' }], ['E-mail', '', { type: 'hidden' }],
  ];

  test('chaque étiquette mène au bon champ du profil, et les faux amis restent vides', async () => {
    await page.goto(`http://127.0.0.1:${pages.port}/anglais.html`);
    await page.addScriptTag({ path: REMPLIR });
    const lus = await page.evaluate(({ profil, lignes }) => {
      const formulaire = document.createElement('form');
      lignes.forEach(([texte, , attributs = {}], i) => {
        const etiquette = document.createElement('label');
        etiquette.textContent = texte;
        etiquette.htmlFor = 'c' + i;
        const champ = document.createElement('input');
        champ.id = 'c' + i;
        for (const [nom, valeur] of Object.entries(attributs)) champ.setAttribute(nom, valeur);
        formulaire.append(etiquette, champ);
      });
      document.body.replaceChildren(formulaire);
      ludaviaRemplirFormulaire(document, profil);
      return lignes.map((_, i) => document.getElementById('c' + i).value);
    }, { profil: PROFIL, lignes: ETIQUETTES });
    ETIQUETTES.forEach(([texte, attendu, attributs], i) => {
      assert.equal(lus[i], attendu, `« ${texte} » ${attributs ? JSON.stringify(attributs) : ''}`);
    });
  });

  test('performance : formulaire de 30 champs', async () => {
    await page.goto(`http://127.0.0.1:${pages.port}/anglais.html`);
    await page.addScriptTag({ path: REMPLIR });
    const mesure = await page.evaluate((profil) => {
      const etiquettes = ['Prénom', 'Nom', 'E-mail', 'Téléphone', 'Date de naissance', 'Adresse',
        'Code postal', 'Ville', 'Pays', 'Votre réponse à la question', 'Votre pronostic',
        'Commentaire', 'Numéro de ticket', 'Nombre de participants', 'Code du magasin'];
      const formulaire = document.createElement('form');
      for (let i = 0; i < 30; i++) {
        const etiquette = document.createElement('label');
        etiquette.textContent = etiquettes[i % etiquettes.length];
        const champ = document.createElement('input');
        champ.id = 'g' + i;
        etiquette.htmlFor = champ.id;
        formulaire.append(etiquette, champ);
      }
      document.body.replaceChildren(formulaire);
      const debut = performance.now();
      const r = ludaviaRemplirFormulaire(document, profil);
      return { ms: performance.now() - debut, remplis: r.remplis, total: r.total };
    }, PROFIL);
    console.log(`Formulaire de 30 champs rempli en ${mesure.ms.toFixed(1)} ms (${mesure.remplis}/${mesure.total} champs)`);
    // The nine kinds of the profile, twice each; the other questions are not identity fields.
    assert.deepEqual([mesure.remplis, mesure.total], [18, 18]);
  });
});

async function poster(chemin, corps) {
  const r = await fetch(ADRESSE + chemin, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(corps),
  });
  assert.equal(r.status, 200, `${chemin} : ${await r.text()}`);
}

describe('avec l\'extension et le programme', () => {
  let ludavia;
  let serveur;
  let pages;
  let contexte;
  let sw;
  let navigateur;
  let vues;

  before(async () => {
    ludavia = await demarrer();
    serveur = await serveurConcours();
    pages = await serveurPages();
    const url = `http://jeu.exemple.test:${pages.port}/concours/1`;
    serveur.servir([concours(101, 'Séjour à la montagne', 'Un séjour', { url_finale: url })]);
    await poster('/api/config', { serveur: { url: serveur.base, api_key: 'k' }, options: { assistant_actif: true } });
    await poster('/api/decision', { id: 101, participation_url: 'https://annuaire.example/c/101',
      titre: 'Séjour à la montagne', lot: 'Un séjour', decision: 'manuel' });
    await poster('/api/ouvrir', {});

    // Every request of the pages and of the service worker is kept, with its body.
    navigateur = await lancerChromium();
    ({ contexte, sw, requetes: vues } = navigateur);
  });
  after(async () => {
    await navigateur?.fermer();
    await pages?.fermer();
    await serveur?.fermer();
    if (ludavia) assert.equal(await ludavia.arreter(), 0);
  });

  const stockage = () => sw.evaluate(async () => ({
    ...(await chrome.storage.session.get(null)), ...(await chrome.storage.local.get(null)) }));

  test('le profil saisi dans les options remplit le concours ouvert, puis « Effacer mes données » le supprime', async () => {
    const options = await contexte.newPage();
    await options.goto(`chrome-extension://${ID_EXTENSION}/options/options.html`);
    await options.selectOption('#civilite', PROFIL.civilite);
    for (const champ of ['prenom', 'nom', 'email', 'telephone', 'date_naissance', 'adresse', 'code_postal', 'ville', 'pays']) {
      await options.fill('#' + champ, PROFIL[champ]);
    }
    await options.click('text=Enregistrer');
    await options.waitForFunction(() => document.getElementById('message').textContent === 'Profil enregistré sur cet ordinateur');
    assert.deepEqual((await stockage()).profil, PROFIL);
    // Reopened, the page shows what is kept.
    await options.reload();
    await options.waitForFunction(() => document.getElementById('prenom').value !== '');
    assert.equal(await options.inputValue('#email'), PROFIL.email);

    const jeu = await contexte.newPage();
    await jeu.goto(`http://jeu.exemple.test:${pages.port}/concours/1`);
    await jeu.bringToFront();
    assert.equal(await sw.evaluate(() => typeof self.preparerFormulaire), 'function');
    const idOnglet = await sw.evaluate(async () => (await chrome.tabs.query({ active: true, lastFocusedWindow: true }))[0].id);
    const reponse = await sw.evaluate((id) => self.preparerFormulaire(id), idOnglet);
    assert.deepEqual([reponse?.ok, reponse?.remplis, reponse?.total], [true, 11, 11], JSON.stringify(reponse));
    await jeu.waitForFunction(() => document.getElementById('f_ville').value !== '', null, { timeout: 10000 });
    const lus = await jeu.evaluate(lireChamps, CAS[0].champs.map(([s]) => s));
    CAS[0].champs.forEach(([selecteur, attendu], i) => assert.deepEqual(lus[i].valeur, attendu, selecteur));

    // The figures of this filling are kept until the user erases the data.
    assert.equal((await stockage()).dernier_remplissage?.remplis, 11);
    await options.bringToFront();
    await options.click('text=Effacer mes données');
    await options.waitForFunction(() => document.getElementById('message').textContent === 'Données effacées');
    const reste = await stockage();
    assert.equal(reste.profil, undefined);
    assert.equal(reste.dernier_remplissage, undefined);
    assert.equal(await options.inputValue('#prenom'), '');
    assert.equal(await options.inputValue('#civilite'), '');
  });

  // Reads what the test above made the browser send: run it with the test above.
  test('le profil ne quitte jamais l\'extension', async () => {
    // The service worker asked the program about the tab: its requests are seen here, so an
    // empty record cannot pass for a clean one.
    assert.ok(vues.some((v) => v.url.startsWith(ADRESSE + '/api/')), JSON.stringify(vues.map((v) => v.url)));
    assert.ok(pages.requetes.some((r) => r.url === '/concours/1'));
    const secrets = ['prenom', 'nom', 'email', 'telephone', 'date_naissance', 'adresse', 'code_postal', 'ville']
      .map((k) => PROFIL[k]);
    secrets.push('0612345678', '09/03/1987');
    const lisible = (t) => { try { return decodeURIComponent(t.replace(/\+/g, ' ')); } catch { return t; } };
    for (const { url, corps } of [...vues, ...pages.requetes]) {
      for (const secret of secrets) {
        for (const texte of [url, corps, lisible(url), lisible(corps)]) {
          assert.ok(!texte.includes(secret), `« ${secret} » dans ${url}`);
        }
      }
    }
  });
});
