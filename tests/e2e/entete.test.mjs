import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { demarrer, ADRESSE } from './programme.mjs';

let ludavia;
before(async () => { ludavia = await demarrer(); });
after(async () => { assert.equal(await ludavia.arreter(), 0); });

test("l'en-tête de la page principale montre la version et ses deux liens", async () => {
  const page = await ludavia.navigateur.newPage();
  // The welcome guide of a first visit would cover the links.
  await page.addInitScript(() => localStorage.setItem('ludavia_onboarded', '1'));
  await page.goto(ADRESSE + '/');
  assert.equal(await page.title(), 'Mes Concours');
  const entete = page.locator('header');
  assert.match(await entete.innerText(), /Ludavia\s+v1\.0\.0/);
  assert.match(await entete.innerText(), /🎁 Mes concours — vos décisions restent sur cette machine\./);

  const choix = page.getByRole('link', { name: '📦 Choix des lots →' });
  assert.equal(await choix.getAttribute('href'), '/triage');
  assert.equal(await page.getByRole('link', { name: '❓ Aide' }).getAttribute('title'), 'Revoir le guide');

  await choix.click();
  await page.waitForURL(ADRESSE + '/triage');
  await page.close();
});
