// A contest server for the page tests: it answers the list request with the contests it is
// given, optionally after a pause.
import { createServer } from 'node:http';

export async function serveurConcours() {
  let corps = JSON.stringify({ concours: [] });
  let pauseMs = 0;
  const serveur = createServer((requete, reponse) => {
    setTimeout(() => {
      reponse.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
      reponse.end(corps);
    }, pauseMs);
  });
  await new Promise((ok) => serveur.listen(0, '127.0.0.1', ok));
  return {
    base: `http://127.0.0.1:${serveur.address().port}`,
    servir(liste, pause = 0) { corps = JSON.stringify({ concours: liste }); pauseMs = pause; },
    fermer: () => new Promise((ok) => { serveur.closeAllConnections(); serveur.close(ok); }),
  };
}

// A contest record with the fields every record carries.
export function concours(id, titre, lot, autres = {}) {
  return {
    id, titre, lot, principe: 'Remplissez le formulaire', conditions: 'Ouvert à tous',
    url_finale: '', participation_url: `https://annuaire.example/c/${id}`, ...autres,
  };
}
