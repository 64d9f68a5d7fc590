// The dashboard page: one event stream for what changes, and the shared drawings of the
// receptions. Everything a station, a device or a packet sent is put on screen as text.
'use strict';

(function () {
  // The monitor's own figures, from its first state: how much a pane holds, and the distance
  // beyond which a reception is DX.
  let mostPaneChars = 0;
  let dxAboveKm = 0;
  const element = (id) => document.getElementById(id);
  const setText = (id, text) => { element(id).textContent = text; };

  const panes = { raw: '', dx: '', spots: '' };
  let period = 'day';
  let generation = 0;

  // A pane's text ends where the newest line is; the oldest lines go past the cap.
  function showPane(name, text, cleared) {
    let kept = cleared ? text : panes[name] + text;
    if (kept.length > mostPaneChars) {
      kept = kept.slice(kept.length - mostPaneChars);
      kept = kept.slice(kept.indexOf('\n') + 1);
    }
    panes[name] = kept;
    const view = element('pane-' + name);
    const atEnd = view.scrollTop + view.clientHeight >= view.scrollHeight - 4;
    view.textContent = kept.replace(/^\n/, '');
    if (atEnd) view.scrollTop = view.scrollHeight;
  }

  function showLink(link) {
    setText('link', link.text);
    setText('link-since', link.since);
    element('link-light').dataset.state = link.state;
  }

  function showCaptions(captions) {
    setText('best', captions.best);
    setText('spot-count', captions.spots);
  }

  function fillPeriods(periods) {
    const box = element('period');
    if (box.options.length > 0) return;
    for (const choice of periods) {
      const option = document.createElement('option');
      option.value = choice.token;
      option.textContent = choice.words.charAt(0).toUpperCase() + choice.words.slice(1);
      box.appendChild(option);
    }
    box.value = period;
  }

  function showState(state) {
    mostPaneChars = state.pane_chars;
    dxAboveKm = state.dx_above_km;
    setText('version', 'V ' + state.version);
    setText('callsign', state.callsign);
    setText('locator', state.locator);
    setText('qrg', state.qrg);
    showLink(state.link);
    showCaptions(state);
    for (const name of Object.keys(panes)) showPane(name, state.panes[name], true);
    fillPeriods(state.periods);
    refreshDrawings();
  }

  const DAY_COLUMNS = [
    { text: (r) => r.day },
    { text: (r) => r.callsign },
    { text: (r) => r.locator },
    { text: (r) => String(r.km), number: true, km: true },
  ];
  const STATION_COLUMNS = [
    { text: (r) => r.callsign },
    { text: (r) => r.locator },
    { text: (r) => String(r.km), number: true, km: true },
    { text: (r) => String(r.receptions), number: true },
  ];

  function fillRows(id, rows, columns) {
    const made = rows.map((reception) => {
      const row = document.createElement('tr');
      for (const column of columns) {
        const td = document.createElement('td');
        td.textContent = column.text(reception);
        if (column.number) td.className = 'number';
        if (column.km && reception.km > dxAboveKm) td.classList.add('dx');
        row.appendChild(td);
      }
      return row;
    });
    element(id).replaceChildren(...made);
  }

  function showBest(best) {
    if (best.failure !== undefined) {
      setText('best-days-note', best.failure);
      setText('best-stations-note', best.failure);
      fillRows('best-days-rows', [], DAY_COLUMNS);
      fillRows('best-stations-rows', [], STATION_COLUMNS);
      return;
    }
    setText('best-days-note', best.days.length === 0 ? 'Nothing heard in this period.' : '');
    const more = best.station_count - best.stations.length;
    setText('best-stations-note', best.stations.length === 0 ? 'Nothing heard in this period.'
      : more > 0 ? 'The farthest ' + best.stations.length + ' of ' + best.station_count + ' stations.' : '');
    fillRows('best-days-rows', best.days, DAY_COLUMNS);
    fillRows('best-stations-rows', best.stations, STATION_COLUMNS);
  }

  // The drawings of the chosen period; the server computes each once for every page.
  function refreshDrawings() {
    const query = '?period=' + encodeURIComponent(period) + '&g=' + generation;
    element('map-image').src = '/map.svg' + query;
    element('openings-image').src = '/openings.svg' + query;
    fetch('/best.json' + query, { cache: 'no-store' })
      .then((answer) => (answer.ok ? answer.json() : Promise.reject(new Error(answer.statusText))))
      .then(showBest)
      .catch((problem) => {
        setText('best-days-note', 'Not available: ' + problem.message);
      });
  }

  function listen() {
    const stream = new EventSource('/events');
    const on = (name, handler) =>
      stream.addEventListener(name, (event) => handler(JSON.parse(event.data)));
    on('state', showState);
    on('pane', (change) => showPane(change.pane, change.text, change.cleared));
    on('captions', showCaptions);
    on('link', showLink);
    on('receptions', (news) => {
      generation = news.generation;
      refreshDrawings();
    });
    stream.addEventListener('open', () => {
      const connection = element('connection');
      connection.textContent = 'Live';
      connection.dataset.live = 'yes';
    });
    stream.addEventListener('error', () => {
      const connection = element('connection');
      connection.textContent = 'Reconnecting…';
      connection.dataset.live = 'no';
    });
  }

  // A narrower window wraps more lines: the panes keep showing their newest.
  function keepPanesAtTheirEnd() {
    for (const name of Object.keys(panes)) {
      const view = element('pane-' + name);
      view.scrollTop = view.scrollHeight;
    }
  }

  document.addEventListener('DOMContentLoaded', () => {
    window.addEventListener('resize', keepPanesAtTheirEnd);
    element('period').addEventListener('change', (event) => {
      period = event.target.value;
      refreshDrawings();
    });
    listen();
  });
})();
