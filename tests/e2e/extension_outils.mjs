// What the extension's browser tests share: Chromium with the unpacked extension, its service
// worker, a look inside the bar's closed shadow root (through CDP, as a page script cannot),
// clicks on its buttons like a user's, and a small server for contest pages.
import { createServer } from 'node:http';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { ADRESSE } from './programme.mjs';

const ICI = dirname(fileURLToPath(import.meta.url));
export const EXTENSION = process.env.LUDAVIA_EXTENSION || resolve(ICI, '..', '..', 'extension');
// Fixed by the key of manifest.json.
export const ID_EXTENSION = 'mmpciapmecihjfcmhpbnbaellchpbmbn';
export const ID_HOTE = 'ludavia-barre';

// Chromium with the extension, in a fresh profile folder. `requetes` keeps the address and body
// of every request the browser makes, the service worker's included.
export async function lancerChromium() {
  const dossier = mkdtempSync(join(tmpdir(), 'ludavia-extension-'));
  const contexte = await chromium.launchPersistentContext(dossier, {
    executablePath: '/usr/bin/chromium', headless: true,
    args: ['--headless=new', '--no-sandbox', `--disable-extensions-except=${EXTENSION}`,
      `--load-extension=${EXTENSION}`, '--host-resolver-rules=MAP *.test 127.0.0.1',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--no-first-run', '--disable-quic'],
    ignoreDefaultArgs: ['--disable-extensions'],
  });
  const requetes = [];
  contexte.on('request', (r) => requetes.push({ url: r.url(), corps: r.postData() ?? '' }));
  const sw = contexte.serviceWorkers()[0] ?? await contexte.waitForEvent('serviceworker');
  return {
    contexte, sw, requetes,
    // Only the requests made to the program.
    versLudavia: () => requetes.map((r) => r.url).filter((u) => u.startsWith(ADRESSE + '/')),
    async fermer() {
      await contexte.close();
      rmSync(dossier, { recursive: true, force: true });
    },
  };
}

// The id of the tab showing `page`. The extension cannot read tab addresses (no "tabs"
// permission), so the page is brought to the front and the active tab is taken.
export async function idOnglet(sw, page) {
  await page.bringToFront();
  return sw.evaluate(async () => (await chrome.tabs.query({ active: true, lastFocusedWindow: true }))[0].id);
}

// Runs `fonction(racine)` on the bar's shadow root inside the page and returns its result, or
// null when the page holds no such host. The closed root is reached through CDP.
async function surRacine(page, fonction) {
  const cdp = await page.context().newCDPSession(page);
  try {
    const { root } = await cdp.send('DOM.getDocument', { depth: -1, pierce: true });
    const trouver = (noeud) => {
      const attributs = noeud.attributes ?? [];
      for (let i = 0; i < attributs.length; i += 2) {
        if (attributs[i] === 'id' && attributs[i + 1] === ID_HOTE) return noeud;
      }
      for (const enfant of [...(noeud.children ?? []), ...(noeud.contentDocument ? [noeud.contentDocument] : [])]) {
        const n = trouver(enfant);
        if (n) return n;
      }
      return null;
    };
    const hote = trouver(root);
    if (!hote) return null;
    const ombre = hote.shadowRoots?.[0];
    if (!ombre) return { sansOmbre: true };
    const { object } = await cdp.send('DOM.resolveNode', { backendNodeId: ombre.backendNodeId });
    const { result, exceptionDetails } = await cdp.send('Runtime.callFunctionOn', {
      objectId: object.objectId, functionDeclaration: fonction.toString(), returnByValue: true,
      arguments: [{ objectId: object.objectId }],
    });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
    return { mode: ombre.shadowRootType, ...result.value };
  } finally {
    await cdp.detach();
  }
}

// What the bar shows: the visible texts in order, the visible buttons with their centre, and
// the count of elements of each kind (an <img> there would be one built from page data).
export function lireBarre(page) {
  return surRacine(page, function lire(racine) {
    const textes = [];
    const marcheur = document.createTreeWalker(racine, NodeFilter.SHOW_TEXT);
    for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) {
      const parent = n.parentElement;
      if (!parent || parent.closest('style') || !parent.checkVisibility()) continue;
      if (n.textContent.trim()) textes.push(n.textContent.trim());
    }
    const boutons = [...racine.querySelectorAll('button')].filter((b) => b.checkVisibility()).map((b) => {
      const r = b.getBoundingClientRect();
      return { texte: b.textContent.trim(), etiquette: b.getAttribute('aria-label'), x: r.x + r.width / 2, y: r.y + r.height / 2 };
    });
    const balises = {};
    for (const el of racine.querySelectorAll('*')) balises[el.localName] = (balises[el.localName] ?? 0) + 1;
    return { texte: textes.join(' | '), textes, boutons, balises };
  });
}

// Waits until the bar shows a text that passes `condition`; gives the last reading on failure.
export async function attendreBarre(page, condition, delaiMs = 10000) {
  const fin = Date.now() + delaiMs;
  let lu = null;
  while (Date.now() < fin) {
    lu = await lireBarre(page);
    if (lu && condition(lu)) return lu;
    await new Promise((ok) => setTimeout(ok, 50));
  }
  throw new Error('La barre attendue n\'est pas venue : ' + JSON.stringify(lu));
}

// Clicks the visible button of the bar whose text (or label) is `texte`, with the mouse.
export async function cliquerBarre(page, texte) {
  const lu = await lireBarre(page);
  const bouton = lu?.boutons?.find((b) => b.texte === texte || b.etiquette === texte);
  if (!bouton) throw new Error(`Pas de bouton « ${texte} » : ${JSON.stringify(lu)}`);
  await page.mouse.click(bouton.x, bouton.y);
}

// Serves the same small contest page at every path; `titre` is its <h1>. Each request's path is kept.
export async function serveurPages() {
  const chemins = [];
  const serveur = createServer((requete, reponse) => {
    chemins.push(requete.url);
    if (requete.url === '/favicon.ico') { reponse.writeHead(404); reponse.end(); return; }
    reponse.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
    reponse.end(PAGE);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  const port = serveur.address().port;
  return {
    port, chemins,
    // The program knows a page by its site: each contest gets a site of its own.
    adresse: (chemin, site = 'jeu.exemple.test') => `http://${site}:${port}${chemin}`,
    fermer: () => new Promise((ok) => { serveur.closeAllConnections(); serveur.close(ok); }),
  };
}

// A contest page whose own styles would hide or restyle any div or button that inherits them,
// and with a form of identity fields.
const PAGE = `<!DOCTYPE html>
<html lang="fr"><head><meta charset="utf-8"><title>Grand jeu</title>
<style>
  div, button, span { display: none !important; color: red !important; font-size: 40px !important; }
  body { margin: 0; }
</style></head>
<body>
<h1>Grand jeu de l'été</h1>
<form>
  <label for="p">Prénom</label> <input id="p" name="prenom" autocomplete="given-name">
  <label for="n">Nom</label> <input id="n" name="nom" autocomplete="family-name">
  <label for="e">E-mail</label> <input id="e" name="email" type="email" autocomplete="email">
  <label for="c">Code secret du ticket</label> <input id="c" name="code_ticket">
</form>
</body></html>`;
