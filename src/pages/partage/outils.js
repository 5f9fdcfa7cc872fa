  // ---- Shared by the pages: escaping, long texts, the toast ----

  const ECHAPPEMENTS = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' };
  function echapper(valeur) {
    if (valeur === undefined || valeur === null) return '';
    return String(valeur).replace(/[&<>"']/g, (c) => ECHAPPEMENTS[c]);
  }

  // A text of the data may be of any length, even one word of thousands of letters that the
  // browser would take ages to lay out: beyond this many characters it is cut for display, and
  // the data keep it whole.
  const LONGUEUR_AFFICHEE = 300;

  const texteDe = (valeur) => (valeur === undefined || valeur === null ? '' : String(valeur));

  // The first `max` characters of `valeur` followed by « … », or the whole text when it is not
  // longer. Characters are code points: an emoji is never cut in half.
  function abreger(valeur, max = LONGUEUR_AFFICHEE) {
    const texte = texteDe(valeur);
    if (texte.length <= max) return texte;
    let fin = 0;
    for (let n = 0; n < max && fin < texte.length; n++) fin += texte.codePointAt(fin) > 0xffff ? 2 : 1;
    return fin >= texte.length ? texte : texte.slice(0, fin).trimEnd() + '…';
  }

  // The markup of such a text: escaped, and when cut, with the whole text as its tooltip.
  function texteAbrege(valeur) {
    const texte = texteDe(valeur);
    const court = abreger(texte);
    return court === texte ? echapper(texte)
      : '<span title="' + echapper(texte) + '">' + echapper(court) + '</span>';
  }

  // The same as a node to put in the page: a text, or when cut an element with the tooltip.
  function noeudAbrege(valeur) {
    const texte = texteDe(valeur);
    const court = abreger(texte);
    if (court === texte) return document.createTextNode(texte);
    const element = document.createElement('span');
    element.textContent = court;
    element.title = texte;
    return element;
  }

  // Puts a text in `element` as text, cut the same way.
  function ecrireAbrege(element, valeur) {
    const texte = texteDe(valeur);
    const court = abreger(texte);
    element.textContent = court;
    if (court === texte) element.removeAttribute('title');
    else element.title = texte;
  }

  // The toast: a message in the corner, shown at once and hidden 2200 ms later. With `repartir`,
  // each message gets its whole time; without, a later message goes when the earlier one's time
  // is up.
  function creerToast(repartir) {
    let masquage = null;
    return (message) => {
      const boite = document.getElementById('toast');
      boite.textContent = abreger(message);
      boite.classList.add('visible');
      if (masquage !== null && !repartir) return;
      clearTimeout(masquage);
      masquage = setTimeout(() => {
        masquage = null;
        boite.classList.remove('visible');
      }, 2200);
    };
  }

  // Tells the program's window, when it asks (only while it is being measured), that the page
  // has drawn its content: called once the first data are shown, it posts after the next frame.
  function pageAffichee() {
    const canal = window.webkit && window.webkit.messageHandlers
      && window.webkit.messageHandlers.ludaviaAffichage;
    if (canal) requestAnimationFrame(() => setTimeout(() => canal.postMessage(location.pathname)));
  }
