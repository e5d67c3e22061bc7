// The vehicle panel in a browser: builds its controls from the command table
// that hmi-host sends, runs every command through the host's channel and shows
// what the host sends back (answers, the signal log, the state, the display).
"use strict";

const $ = (id) => document.getElementById(id);
const tokenKey = "hmi-host-panel-token:" + location.host;
const maxLines = 2000;

let socket = null;
let nextId = 1;
let retryMs = 500;
let pictureUrl = null;

// --- the access token ------------------------------------------------------------

// A link printed as http://HOST:PORT/#token=T brings its token along once.
function takeTokenFromLink() {
  const m = /^#token=(.+)$/.exec(location.hash);
  if (m) {
    localStorage.setItem(tokenKey, decodeURIComponent(m[1]));
    history.replaceState(null, "", location.pathname);
  }
}

function askForToken(why) {
  $("token-why").textContent = why;
  $("token-form").hidden = false;
  $("token-input").focus();
  setStatus("needs the access token", "down");
}

$("token-form").addEventListener("submit", (e) => {
  e.preventDefault();
  localStorage.setItem(tokenKey, $("token-input").value.trim());
  $("token-input").value = "";
  $("token-form").hidden = true;
  connect();
});

// --- the channel -----------------------------------------------------------------

function setStatus(text, kind) {
  $("status").textContent = text;
  $("status").className = "status " + (kind || "");
}

let config = null;

async function start() {
  takeTokenFromLink();
  try {
    const r = await fetch("config.json", { cache: "no-store" });
    config = await r.json();
  } catch (e) {
    setStatus("cannot reach hmi-host: " + e.message, "down");
    setTimeout(start, 2000);
    return;
  }
  connect();
}

function connect() {
  const token = localStorage.getItem(tokenKey) || "";
  if (config.tokenRequired && !token) {
    askForToken("This panel needs the access token that hmi-host printed when it started.");
    return;
  }
  const host = location.hostname.includes(":") ? "[" + location.hostname + "]" : location.hostname;
  const query = token ? "?token=" + encodeURIComponent(token) : "";
  socket = new WebSocket("ws://" + host + ":" + config.channelPort + "/" + query);
  socket.binaryType = "blob";
  setStatus("connecting…");
  socket.onopen = () => { retryMs = 500; setStatus("live", "live"); };
  socket.onmessage = (e) => (typeof e.data === "string" ? received(JSON.parse(e.data)) : showPicture(e.data));
  socket.onclose = (e) => {
    socket = null;
    if (e.code === 1008) {
      localStorage.removeItem(tokenKey);
      askForToken("hmi-host refused the token (" + (e.reason || "policy") + "); enter it again.");
      return;
    }
    setStatus("disconnected; trying again", "down");
    setTimeout(connect, retryMs);
    retryMs = Math.min(retryMs * 2, 5000);
  };
}

function run(line) {
  if (!socket || socket.readyState !== WebSocket.OPEN) {
    showAnswer(line, "error: not connected to hmi-host", false);
    return;
  }
  socket.send(JSON.stringify({ id: nextId++, line: line }));
}

function received(m) {
  switch (m.type) {
    case "hello": buildCommands(m.commands); break;
    case "answer": showAnswer(m.line, (m.data || []).concat([m.text]).join("\n"), m.ok);
                   addActivity((m.line || "") + "  → " + m.text, !m.ok); break;
    case "ran": addActivity(m.line + "  → " + m.text + "  (another panel)", m.text !== "ok"); break;
    case "trace": addActivity("trace: " + m.line, false); break;
    case "log": addLog(m.lines); break;
    case "state": showState(m.dump); break;
  }
}

// --- what the host shows -----------------------------------------------------------

function showAnswer(line, text, ok) {
  const a = $("answer");
  a.textContent = (line ? "> " + line + "\n" : "") + text;
  a.className = "answer " + (ok ? "good" : "bad");
}

function appendLimited(list, text, isError) {
  const li = document.createElement("li");
  li.textContent = text;
  if (isError) li.className = "error";
  list.appendChild(li);
  while (list.children.length > maxLines) list.removeChild(list.firstChild);
}

function addActivity(text, isError) {
  const list = $("activity");
  const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
  appendLimited(list, text, isError);
  if (atEnd) list.scrollTop = list.scrollHeight;
}

function logShown(li) {
  const f = $("log-filter").value.trim().toLowerCase();
  li.hidden = f !== "" && !li.textContent.toLowerCase().includes(f);
}

let logTotal = 0;
function addLog(lines) {
  const list = $("log");
  const atEnd = list.scrollTop + list.clientHeight >= list.scrollHeight - 4;
  for (const line of lines) {
    appendLimited(list, line, false);
    logShown(list.lastChild);
  }
  logTotal += lines.length;
  $("log-count").textContent = logTotal + " signals";
  if (atEnd) list.scrollTop = list.scrollHeight;
}
$("log-filter").addEventListener("input", () => { for (const li of $("log").children) logShown(li); });

function showState(dump) {
  $("state").textContent = JSON.stringify(dump, null, 2);
  const screen = dump.hmi && dump.hmi.screen;
  $("screen-name").textContent = screen ? "· " + screen : "";
  const dl = $("vehicle");
  dl.replaceChildren();
  for (const [k, v] of Object.entries(dump.vehicle || {})) {
    const dt = document.createElement("dt");
    dt.textContent = k;
    const dd = document.createElement("dd");
    dd.textContent = Array.isArray(v) ? v.join(" ") : String(v);
    dl.append(dt, dd);
  }
}

function showPicture(blob) {
  const url = URL.createObjectURL(blob);
  $("display").src = url;
  $("display").hidden = false;
  if (pictureUrl) URL.revokeObjectURL(pictureUrl);
  pictureUrl = url;
}

// --- controls from the command table ----------------------------------------------

// The words of a form: "SENSOR level N|off", "OPCODE error CODE [TIMES|always]".
function formTokens(form) {
  const out = [];
  let word = "", depth = 0;
  for (const c of form) {
    if (c === " " && depth === 0) { if (word) out.push(word); word = ""; continue; }
    if (c === "[") depth++;
    if (c === "]") depth--;
    word += c;
  }
  if (word) out.push(word);
  return out;
}

const literal = (w) => /^[a-z0-9][a-z0-9-]*$/.test(w);

function el(tag, props, ...children) {
  const e = Object.assign(document.createElement(tag), props || {});
  e.append(...children);
  return e;
}

// One token as a widget: value() is its word ("" for an optional one left empty).
function tokenWidget(token, spec, isLast, send) {
  if (token.startsWith("[")) {
    const input = el("input", { placeholder: token, className: "wide", title: "optional: " + token });
    input.setAttribute("aria-label", token);
    return { node: input, value: () => input.value.trim(), input };
  }
  const values = spec.values[token];
  if (values) {
    const select = el("select", { title: token });
    select.setAttribute("aria-label", token);
    for (const v of values) select.append(el("option", { value: v, textContent: v }));
    return { node: select, value: () => select.value };
  }
  if (token.includes("|")) {
    const box = el("span", { className: "choice" });
    let chosen = "";
    const buttons = [];
    let input = null;
    for (const alt of token.split("|")) {
      if (literal(alt)) {
        const b = el("button", { type: "button", textContent: alt });
        b.dataset.word = alt;
        b.setAttribute("aria-pressed", "false");
        b.addEventListener("click", () => {
          chosen = alt;
          if (input) input.value = "";
          for (const o of buttons) o.setAttribute("aria-pressed", String(o === b));
          if (isLast) send();
        });
        buttons.push(b);
        box.append(b);
      } else {
        input = el("input", { placeholder: alt, title: alt });
        input.setAttribute("aria-label", alt);
        input.addEventListener("input", () => {
          chosen = "";
          for (const o of buttons) o.setAttribute("aria-pressed", "false");
        });
        box.append(input);
      }
    }
    // A choice before the last one starts at its first name.
    if (!isLast && buttons.length > 0) { chosen = buttons[0].dataset.word; buttons[0].setAttribute("aria-pressed", "true"); }
    return { node: box, value: () => (input && input.value.trim()) || chosen, input };
  }
  if (literal(token)) return { node: el("span", { className: "word", textContent: token }), value: () => token };
  const input = el("input", { placeholder: token, title: token, className: token.length > 6 ? "wide" : "" });
  input.setAttribute("aria-label", token);
  return { node: input, value: () => input.value.trim(), input };
}

function formRow(spec, form) {
  const row = el("div", { className: "form" });
  const tokens = formTokens(form);
  const widgets = [];
  const line = () => [spec.name].concat(widgets.map((w) => w.value())).filter((w) => w !== "").join(" ");
  const send = () => run(line());
  tokens.forEach((t, i) => widgets.push(tokenWidget(t, spec, i === tokens.length - 1, send)));
  if (tokens.length === 0) {
    const b = el("button", { type: "button", textContent: spec.name });
    b.addEventListener("click", send);
    row.append(b);
    return row;
  }
  row.append(...widgets.map((w) => w.node));
  // Typed words are sent with Run or Enter; a last row of names sends on a click.
  if (widgets.some((w) => w.input) || !tokens[tokens.length - 1].includes("|")) {
    const b = el("button", { type: "button", textContent: "Run" });
    b.addEventListener("click", send);
    row.append(b);
    for (const w of widgets)
      if (w.input) w.input.addEventListener("keydown", (e) => { if (e.key === "Enter") send(); });
  }
  return row;
}

function buildCommands(commands) {
  const groups = $("groups");
  groups.replaceChildren();
  const byGroup = new Map();
  for (const spec of commands) {
    if (!byGroup.has(spec.group)) {
      const d = el("details", { className: "group", open: byGroup.size === 0 }, el("summary", { textContent: spec.group }));
      byGroup.set(spec.group, d);
      groups.append(d);
    }
    const box = el("div", { className: "command", title: spec.usages.join("\n") });
    box.dataset.command = spec.name;
    box.append(el("span", { className: "name", textContent: spec.name }));
    for (const form of spec.forms) box.append(formRow(spec, form));
    box.append(el("p", { className: "help", textContent: spec.fullHelp }));
    byGroup.get(spec.group).append(box);
  }
}

$("line-form").addEventListener("submit", (e) => {
  e.preventDefault();
  const line = $("line").value.trim();
  if (line) run(line);
});

start();
