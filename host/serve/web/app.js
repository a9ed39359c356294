'use strict';
// The report page: choices, progress, page images and downloads, all over /api/.

const $ = (id) => document.getElementById(id);
const state = { report: null, key: '', page: 1, pages: 0, poll: null, imageUrl: null };

function headers(json) {
  const h = {};
  const token = sessionStorage.getItem('zid050-token');
  if (token) h.Authorization = 'Bearer ' + token;
  if (json) h['Content-Type'] = 'application/json';
  return h;
}

async function api(method, path, body) {
  const response = await fetch(path, { method, headers: headers(body !== undefined),
                                        body: body === undefined ? undefined : JSON.stringify(body) });
  if (response.status === 401) {
    $('tokenRow').hidden = false;
    $('token').focus();
  }
  return response;
}

async function errorText(response) {
  try {
    const e = await response.json();
    return e.error || response.statusText;
  } catch (_) {
    return response.status + ' ' + response.statusText;
  }
}

function say(text, isError) {
  $('message').textContent = text;
  $('message').className = isError ? 'error' : '';
  $('message').hidden = !text;
}

function pad(n) { return String(n).padStart(2, '0'); }
function today() {
  const d = new Date();
  return pad(d.getDate()) + '/' + pad(d.getMonth() + 1) + '/' + d.getFullYear();
}

async function loadCompanies() {
  const response = await api('GET', '/api/companies');
  if (!response.ok) {
    say(await errorText(response), true);
    return;
  }
  const select = $('company');
  select.textContent = '';
  for (const c of await response.json()) {
    const option = document.createElement('option');
    option.value = c.code;
    option.textContent = c.name;
    select.appendChild(option);
  }
}

function choices() {
  return {
    company: Number($('company').value),
    from: $('from').value.trim(),
    to: $('to').value.trim(),
    variant: document.querySelector('input[name=variant]:checked').value,
    language: $('language').value,
    formats: ['pages', 'pdf', 'xlsx'],
  };
}

function busy(on) {
  for (const id of ['view', 'pdf', 'xlsx']) $(id).disabled = on;
  $('progress').hidden = !on;
}

// The report for the choices on screen: the one shown when they did not change, else a new one.
async function reportForChoices() {
  const wanted = choices();
  const key = JSON.stringify(wanted);
  if (state.report && state.key === key && state.report.state === 'done') return state.report;
  say('');
  $('viewer').hidden = true;
  const response = await api('POST', '/api/reports', wanted);
  if (!response.ok) {
    say(await errorText(response), true);
    return null;
  }
  state.report = await response.json();
  state.key = key;
  busy(true);
  $('pagesDone').textContent = 'Preparando...';
  return await new Promise((resolve) => {
    const look = async () => {
      if (!state.report) return resolve(null);  // cancelled
      const r = await api('GET', '/api/reports/' + state.report.id);
      if (!r.ok) {
        busy(false);
        say(await errorText(r), true);
        return resolve(null);
      }
      const report = await r.json();
      if (!state.report || state.report.id !== report.id) return resolve(null);
      state.report = report;
      if (report.state === 'done') {
        busy(false);
        return resolve(report);
      }
      if (report.state === 'failed') {
        busy(false);
        say(report.error.error, report.error.status !== 422);
        return resolve(null);
      }
      $('pagesDone').textContent = report.pagesDone > 0 ? 'Páginas prontas: ' + report.pagesDone : 'Consultando...';
      state.poll = setTimeout(look, 300);
    };
    look();
  });
}

async function showPage(n) {
  const report = state.report;
  state.page = Math.min(Math.max(1, n), state.pages);
  $('pageLabel').textContent = 'Página ' + state.page + ' de ' + state.pages;
  $('first').disabled = $('prev').disabled = state.page <= 1;
  $('next').disabled = $('last').disabled = state.page >= state.pages;
  const r = await api('GET', '/api/reports/' + report.id + '/pages/' + state.page + '.png?zoom=' + $('zoom').value);
  if (!r.ok) {
    say(await errorText(r), true);
    return;
  }
  const url = URL.createObjectURL(await r.blob());
  if (state.imageUrl) URL.revokeObjectURL(state.imageUrl);
  state.imageUrl = url;
  $('page').src = url;
  $('page').alt = 'Página ' + state.page;
}

async function view(event) {
  event.preventDefault();
  const report = await reportForChoices();
  if (!report) return;
  state.pages = report.pageCount;
  $('viewer').hidden = false;
  await showPage(1);
}

async function download(format) {
  const report = await reportForChoices();
  if (!report) return;
  const r = await api('GET', '/api/reports/' + report.id + '/' + format);
  if (!r.ok) {
    say(await errorText(r), true);
    return;
  }
  const disposition = r.headers.get('Content-Disposition') || '';
  const name = (disposition.match(/filename="([^"]+)"/) || [])[1] || 'ZID050.' + format;
  const url = URL.createObjectURL(await r.blob());
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

async function cancel() {
  const report = state.report;
  state.report = null;
  clearTimeout(state.poll);
  busy(false);
  if (report) await api('DELETE', '/api/reports/' + report.id);
  say('Relatório cancelado.');
}

document.addEventListener('DOMContentLoaded', () => {
  $('from').value = $('to').value = today();
  $('choices').addEventListener('submit', view);
  $('pdf').addEventListener('click', () => download('pdf'));
  $('xlsx').addEventListener('click', () => download('xlsx'));
  $('cancel').addEventListener('click', cancel);
  $('first').addEventListener('click', () => showPage(1));
  $('prev').addEventListener('click', () => showPage(state.page - 1));
  $('next').addEventListener('click', () => showPage(state.page + 1));
  $('last').addEventListener('click', () => showPage(state.pages));
  $('zoom').addEventListener('change', () => showPage(state.page));
  $('token').addEventListener('change', () => {
    sessionStorage.setItem('zid050-token', $('token').value);
    loadCompanies();
  });
  loadCompanies();
});
