// The contest list of the page benchmarks.

// A reproducible mix of what the contest server lists: stated and unstated amounts, social
// networks, on-site events, organiser pages, dates, and some prizes listed by two sites.
export function listeConcours(n) {
  let graine = 42;
  const hasard = (k) => { graine = (graine * 1103515245 + 12345) % 2147483648; return graine % k; };
  const marques = ['Samsung', 'Décathlon', 'Fnac', 'Leroy Merlin', 'Sephora', 'Lego', 'Nintendo', 'Ikea'];
  const lots = [
    (m) => `Un smartphone ${m} d'une valeur de ${300 + hasard(900)} €`,
    (m) => `Un séjour de 3 nuits pour deux personnes offert par ${m}`,
    (m) => `Une console de jeux et deux manettes ${m}`,
    (m) => `Un bon d'achat ${m} de ${10 * (1 + hasard(30))} euros`,
    (m) => `2 places pour le festival de musique, à retirer sur place à ${['Lyon', 'Nantes', 'Lille', 'Bordeaux'][hasard(4)]}`,
    (m) => `Un coffret de soins et un parfum ${m}`,
    (m) => `Un robot cuiseur multifonction ${m} (valeur 1 199 €)`,
    (m) => `Un vélo électrique ${m}`,
    (m) => `Un lot de livres et de jeux de société ${m}`,
    (m) => `Une carte cadeau ${m}`,
  ];
  const titres = [
    (m) => `Grand jeu ${m} : tentez votre chance`,
    (m) => `Concours Instagram ${m} : likez et commentez`,
    (m) => `Jeu concours Facebook ${m}`,
    (m) => `${m} fête ses 20 ans`,
    (m) => `Places pour le concert de ${m} à Paris`,
  ];
  const liste = [];
  for (let i = 0; i < n; i++) {
    const m = marques[hasard(marques.length)];
    const copie = i > 20 && hasard(7) === 0;
    const modele = copie ? liste[hasard(liste.length)] : null;
    // A word of its own per prize ("serieab"...), so that only the copies share a signature.
    const serie = 'serie' + String.fromCharCode(97 + (i % 26), 97 + Math.floor(i / 26) % 26);
    const lot = modele ? modele.lot : lots[hasard(lots.length)](m) + `, ${serie}`;
    const jour = 1 + hasard(28);
    const mois = 1 + hasard(12);
    liste.push({
      id: 100000 + i,
      titre: titres[hasard(titres.length)](m),
      lot,
      principe: `Remplissez le formulaire sur le site de ${m} et répondez à la question. Tirage au sort parmi les bonnes réponses.`,
      conditions: 'Jeu gratuit sans obligation d\'achat, réservé aux personnes majeures résidant en France.',
      url_finale: hasard(2) ? `https://www.${m.toLowerCase().replace(/[^a-z]/g, '')}.example/jeu/${i}` : '',
      participation_url: `https://annuaire${hasard(3)}.example/concours/${i}-${m.toLowerCase().replace(/[^a-z]/g, '')}`,
      date_fin: hasard(10) ? `${jour}/${mois}/2099` : '',
      date_ajout: `${String(jour).padStart(2, '0')}/${String(mois).padStart(2, '0')}/2026`,
    });
  }
  return liste;
}
