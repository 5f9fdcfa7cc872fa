// A controlled form in the manner of React, without the library: the state lives in a JS
// object that only `input` events change, each field's value is redrawn from the state after
// every event, and a value tracker on each node makes an event whose value the tracker already
// saw count for nothing (which is what a plain `el.value = ...` causes). Submitting writes the
// state into #etat.
(function () {
  const etat = {};
  const champs = [...document.querySelectorAll('[data-cle]')];
  const proprieteDe = (el) => (el.type === 'checkbox' ? 'checked' : 'value');

  for (const el of champs) {
    const propriete = proprieteDe(el);
    const proto = Object.getPrototypeOf(el);
    const natif = Object.getOwnPropertyDescriptor(proto, propriete);
    let suivi = natif.get.call(el);
    etat[el.dataset.cle] = suivi;
    // The tracker: an assignment through the element itself is remembered.
    Object.defineProperty(el, propriete, {
      configurable: true,
      get() { return natif.get.call(this); },
      set(v) { suivi = String(v); natif.set.call(this, v); },
    });
    el.suivi = () => suivi;
    el.oublier = (v) => { suivi = v; };
  }

  function redessiner() {
    for (const el of champs) {
      const propriete = proprieteDe(el);
      if (el[propriete] !== etat[el.dataset.cle]) el[propriete] = etat[el.dataset.cle];
    }
  }

  function surEvenement(evenement) {
    const el = evenement.target;
    if (!el.dataset || !el.dataset.cle) return;
    const propriete = proprieteDe(el);
    const actuelle = String(el[propriete]);
    if (actuelle !== el.suivi()) {
      el.oublier(actuelle);
      etat[el.dataset.cle] = el[propriete];
    }
    redessiner();
  }
  const formulaire = document.getElementById('formulaire-jeu');
  formulaire.addEventListener('input', surEvenement);
  formulaire.addEventListener('change', surEvenement);
  formulaire.addEventListener('submit', (evenement) => {
    evenement.preventDefault();
    document.getElementById('etat').textContent = JSON.stringify(etat);
  });
})();
