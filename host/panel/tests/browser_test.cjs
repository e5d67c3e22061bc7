// The browser panel as a tester uses it: hmi-host --panel offscreen, driven by
// Debian's Chromium through the DevTools protocol (playwright-core). Checks
// what a click does through the control socket's `dump`, what a second
// browser sees, and who is refused: a wrong token, a foreign Origin, a path
// outside the page's folder.
//
// node browser_test.cjs; environment: HMI_HOST (the host), PANEL_SHOTS (where
// the screenshots go), optionally CHROMIUM (the browser; else chromium on
// PATH). Exits 77 (skipped) without a browser or playwright-core.
"use strict";

const fs = require("fs");
const os = require("os");
const path = require("path");
const net = require("net");
const http = require("http");
const crypto = require("crypto");
const { spawn } = require("child_process");

const SKIP = 77;
const DEADLINE_MS = 15000;

function skip(why) {
  console.log("SKIP: " + why);
  process.exit(SKIP);
}

function findOnPath(names) {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const n of names) {
      const p = path.join(dir, n);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (e) { /* not here */ }
    }
  }
  return null;
}

let playwright;
try {
  playwright = require("playwright-core");
} catch (e) {
  skip("no playwright-core (npm ci in the build's panel-browser folder; scripts/run-tests.sh does)");
}
const chromiumPath = process.env.CHROMIUM || findOnPath(["chromium", "chromium-browser"]);
if (!chromiumPath) skip("no chromium on PATH (Debian: apt-get install chromium)");
const hostPath = process.env.HMI_HOST;
if (!hostPath) throw new Error("HMI_HOST is not set");

const work = fs.mkdtempSync(path.join(os.tmpdir(), "hmi-panel-test-"));
const shots = process.env.PANEL_SHOTS || process.cwd();
const hosts = [];
const browsers = [];

function fail(message) {
  throw new Error(message);
}

// Polls check() until it returns a truthy value; fails with what it saw last.
async function until(what, check, ms = DEADLINE_MS) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await check();
    if (last && last.ok !== false) return last;
    if (Date.now() > end) fail(`${what}: not within ${ms} ms` + (last && last.seen ? ` (saw ${last.seen})` : ""));
    await new Promise((r) => setTimeout(r, 100));
  }
}

// --- the host ---------------------------------------------------------------------

async function startHost(name, panelArgs) {
  const dir = fs.mkdtempSync(path.join(work, name + "-"));
  fs.chmodSync(dir, 0o700);
  const socket = path.join(dir, "control.sock");
  const args = ["--offscreen", "--control", socket, ...panelArgs];
  const child = spawn(hostPath, args, {
    env: { ...process.env, QT_QPA_PLATFORM: "offscreen", XDG_RUNTIME_DIR: dir },
    stdio: ["ignore", "pipe", "pipe"],
  });
  const host = { name, child, socket, out: "", err: "", exited: null };
  hosts.push(host);
  child.stdout.on("data", (d) => (host.out += d));
  child.stderr.on("data", (d) => (host.err += d));
  child.on("exit", (code, signal) => (host.exited = { code, signal }));
  child.on("error", (e) => (host.exited = { error: e.message }));
  await until(`${name}: hmi-host prints where the panel is`, () => {
    if (host.exited) fail(`${name}: hmi-host ended (${JSON.stringify(host.exited)}): ${host.err}`);
    const m = /panel http:\/\/([^/]+)\/ \(channel port (\d+)\)/.exec(host.out);
    return m && fs.existsSync(socket) ? m : { ok: false, seen: JSON.stringify(host.out) };
  });
  const m = /panel http:\/\/([^/]+):(\d+)\/ \(channel port (\d+)\)/.exec(host.out);
  host.pagePort = Number(m[2]);
  host.channelPort = Number(m[3]);
  const t = /panel token (\S+)/.exec(host.out);
  host.token = t ? t[1] : null;
  return host;
}

// One line over the control socket; the answer's lines up to `ok` or `error: …`.
function control(host, line) {
  return new Promise((resolve, reject) => {
    const s = net.connect(host.socket);
    let buf = "";
    const timer = setTimeout(() => { s.destroy(); reject(new Error(`control '${line}': no answer`)); }, DEADLINE_MS);
    s.on("connect", () => s.write(line + "\n"));
    s.on("data", (d) => {
      buf += d;
      const lines = buf.split("\n");
      const end = lines.findIndex((l) => l === "ok" || l.startsWith("error: "));
      if (end >= 0) {
        clearTimeout(timer);
        s.end();
        resolve(lines.slice(0, end + 1));
      }
    });
    s.on("error", (e) => { clearTimeout(timer); reject(e); });
  });
}

async function dump(host) {
  const lines = await control(host, "dump");
  if (lines[lines.length - 1] !== "ok") fail("dump: " + lines.join(" | "));
  return JSON.parse(lines[0]);
}

// --- the channel without a browser: what the handshake answers ------------------------

// Opens the channel as a browser would; resolves with the HTTP status of a
// refused handshake, or after 101 with the first frame: a close code or text.
function handshake(host, { origin, token }) {
  return new Promise((resolve, reject) => {
    const headers = {
      Connection: "Upgrade", Upgrade: "websocket", "Sec-WebSocket-Version": "13",
      "Sec-WebSocket-Key": crypto.randomBytes(16).toString("base64"),
    };
    if (origin) headers.Origin = origin;
    const query = token !== undefined ? "?token=" + encodeURIComponent(token) : "";
    const req = http.request({ host: "127.0.0.1", port: host.channelPort, path: "/" + query, headers });
    const timer = setTimeout(() => { req.destroy(); reject(new Error("handshake: no answer")); }, DEADLINE_MS);
    req.on("response", (res) => { clearTimeout(timer); res.resume(); resolve({ status: res.statusCode }); });
    req.on("upgrade", (res, socket, head) => {
      let buf = Buffer.alloc(0);
      const take = (d) => {
        buf = Buffer.concat([buf, d]);
        if (buf.length < 2) return;
        const opcode = buf[0] & 0x0f;
        let len = buf[1] & 0x7f, at = 2;
        if (len === 126) { if (buf.length < 4) return; len = buf.readUInt16BE(2); at = 4; }
        if (len === 127) { if (buf.length < 10) return; len = Number(buf.readBigUInt64BE(2)); at = 10; }
        if (buf.length < at + len) return;
        clearTimeout(timer);
        socket.destroy();
        const body = buf.subarray(at, at + len);
        if (opcode === 8) resolve({ status: 101, close: body.readUInt16BE(0), reason: body.subarray(2).toString() });
        else resolve({ status: 101, type: JSON.parse(body.toString()).type });
      };
      socket.on("data", take);
      socket.on("error", () => {});
      take(head);
    });
    req.on("error", (e) => { clearTimeout(timer); reject(e); });
    req.end();
  });
}

// A GET of the path exactly as written, not normalised by anyone on the way.
function get(host, rawPath) {
  return new Promise((resolve, reject) => {
    const s = net.connect(host.pagePort, "127.0.0.1");
    let buf = "";
    s.on("connect", () => s.write(`GET ${rawPath} HTTP/1.1\r\nHost: 127.0.0.1:${host.pagePort}\r\nConnection: close\r\n\r\n`));
    s.on("data", (d) => (buf += d));
    s.on("end", () => resolve({ status: Number(buf.split(" ")[1]), body: buf.slice(buf.indexOf("\r\n\r\n") + 4) }));
    s.on("error", reject);
  });
}

// --- browsers ---------------------------------------------------------------------

async function browser() {
  const isRoot = typeof process.getuid === "function" && process.getuid() === 0;
  const b = await playwright.chromium.launch({
    executablePath: chromiumPath,
    headless: true,
    // The sandbox stays on, but Chromium does not start as root with it.
    chromiumSandbox: !isRoot,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  browsers.push(b);
  return b;
}

async function openPanel(b, url, viewport) {
  const page = await b.newPage({ viewport });
  page.on("pageerror", (e) => fail("the page threw: " + e.message));
  await page.goto(url);
  return page;
}

async function live(page, what) {
  await until(what + ": the panel is live", async () => {
    const s = await page.textContent("#status");
    return s === "live" || { ok: false, seen: s };
  });
  await page.waitForSelector('[data-command="reverse"] button[data-word="on"]', { timeout: DEADLINE_MS });
}

// --- the cases ----------------------------------------------------------------------

async function main() {
  const host = await startHost("loopback", ["--panel", "127.0.0.1:0"]);
  const url = `http://127.0.0.1:${host.pagePort}/`;

  // Only the page's files: nothing outside its folder, however the path is written.
  const page = await get(host, "/panel.js");
  if (page.status !== 200 || !page.body.includes("buildCommands")) fail(`GET /panel.js: ${page.status}`);
  for (const p of ["/../CMakeLists.txt", "/%2e%2e/%2e%2e/bin/hmi-host", "/..%2fscenarios/tour.scn",
                   "//etc/passwd", "/./index.html/../../panel/panel.js", "/panel.js/"]) {
    const r = await get(host, p);
    if (r.status !== 404 && r.status !== 400) fail(`GET ${p}: ${r.status}, not refused`);
  }

  // Pages of another origin may not open the channel; the page's own may.
  for (const origin of ["http://evil.example:" + host.pagePort, "http://127.0.0.1:" + (host.pagePort + 7),
                        "https://127.0.0.1:" + host.pagePort, "null"]) {
    const r = await handshake(host, { origin });
    if (r.status !== 403) fail(`Origin ${origin}: ${JSON.stringify(r)}, not refused`);
  }
  const own = await handshake(host, { origin: `http://localhost:${host.pagePort}` });
  if (own.status !== 101 || own.type !== "hello") fail(`own origin: ${JSON.stringify(own)}`);

  const b1 = await browser();
  const b2 = await browser();
  const p1 = await openPanel(b1, url, { width: 1280, height: 800 });
  const p2 = await openPanel(b2, url, { width: 390, height: 844 });
  await live(p1, "first browser");
  await live(p2, "second browser");
  const before = await dump(host);
  if (before.hmi.screen === "camera") fail("the camera screen is up before reverse");

  // The reverse control: the camera screen comes up, as the host itself says.
  await p1.click('[data-command="reverse"] button[data-word="on"]');
  await until("dump shows the camera screen after the click", async () => {
    const d = await dump(host);
    return (d.hmi.screen === "camera" && d.vehicle.reverse === true) || { ok: false, seen: d.hmi.screen };
  });
  await until("the first browser's answer", async () => {
    const a = await p1.textContent("#answer");
    return a.includes("ok") || { ok: false, seen: a };
  });
  await until("the signal log shows cvbsStatusOn", async () => {
    const log = await p1.textContent("#log");
    return log.includes("cvbsStatusOn") || { ok: false, seen: log.slice(-300) };
  });
  // The other browser sees it: the state, the screen and who did what.
  await until("the second browser sees the camera screen", async () => {
    const s = await p2.textContent("#screen-name");
    const st = await p2.textContent("#state");
    return (s.includes("camera") && st.includes('"reverse": true')) || { ok: false, seen: s };
  });
  await until("the second browser sees the first one's command", async () => {
    const a = await p2.textContent("#activity");
    return a.includes("reverse on") || { ok: false, seen: a };
  });
  await until("the second browser's log shows cvbsStatusOn", async () => {
    const log = await p2.textContent("#log");
    return log.includes("cvbsStatusOn") || { ok: false, seen: log.slice(-300) };
  });
  await until("the display arrives as a picture", async () => {
    const w = await p1.evaluate(() => document.getElementById("display").naturalWidth);
    return w > 100 || { ok: false, seen: "width " + w };
  });

  // A bad line is answered as on the control socket, and the typed line runs too.
  await p2.fill("#line", "reverse sideways");
  await p2.press("#line", "Enter");
  await until("a bad line's answer", async () => {
    const a = await p2.textContent("#answer");
    return a.includes("error: ") || { ok: false, seen: a };
  });
  // What no page of ours sends is answered, or ends that connection alone.
  const odd = await p1.evaluate(async (port) => {
    const talk = (send) => new Promise((resolve) => {
      const ws = new WebSocket(`ws://${location.hostname}:${port}/`);
      const got = [];
      ws.onopen = () => ws.send(send);
      ws.onmessage = (e) => {
        if (typeof e.data !== "string") return;
        const m = JSON.parse(e.data);
        if (m.type === "answer") { got.push(m.text); ws.close(); }
      };
      ws.onclose = (e) => resolve({ got, code: e.code });
      setTimeout(() => resolve({ got, code: "none" }), 10000);
    });
    return {
      notJson: await talk("reverse on"),
      noLine: await talk(JSON.stringify({ id: 7 })),
      twoLines: await talk(JSON.stringify({ id: 8, line: "reverse off\nreverse on" })),
      tooLong: await talk(JSON.stringify({ id: 9, line: "x".repeat(70000) })),
    };
  }, host.channelPort);
  for (const k of ["notJson", "noLine", "twoLines"])
    if (!(odd[k].got[0] || "").startsWith("error: ")) fail(`${k}: ${JSON.stringify(odd[k])}`);
  if (odd.tooLong.got.length !== 0 || ![1006, 1009].includes(odd.tooLong.code)) fail(`a message of 70 kB: ${JSON.stringify(odd.tooLong).slice(0, 200)}`);
  if ((await dump(host)).vehicle.reverse !== true) fail("an odd message changed the vehicle");
  await live(p1, "the first browser after the odd messages");

  // Every command of the table has its controls.
  const help = await control(host, "help");
  const names = new Set(help.filter((l) => /^  \S/.test(l)).map((l) => l.trim().split(" ")[0]));
  const shown = new Set(await p1.$$eval("[data-command]", (els) => els.map((e) => e.dataset.command)));
  for (const n of names) if (!shown.has(n)) fail(`the page has no controls for '${n}'`);

  await p1.waitForTimeout(300); // the newest picture in place
  await p1.screenshot({ path: path.join(shots, "panel-1280x800.png") });
  await p2.screenshot({ path: path.join(shots, "panel-phone.png"), fullPage: false });

  // Off loopback: the token printed at start, asked for once by the page.
  const remote = await startHost("any", ["--panel", "0.0.0.0:0"]);
  if (!remote.token || remote.token.length < 32) fail("no token printed for 0.0.0.0: " + remote.out);
  const origin = `http://127.0.0.1:${remote.pagePort}`;
  const flipped = (remote.token[0] === "0" ? "1" : "0") + remote.token.slice(1);
  for (const token of [undefined, "", flipped, remote.token + "0", remote.token.slice(1)]) {
    const r = await handshake(remote, { origin, token });
    if (r.status !== 403 && r.close !== 1008) fail(`token ${JSON.stringify(token)}: ${JSON.stringify(r)}, not refused`);
  }
  const admitted = await handshake(remote, { origin, token: remote.token });
  if (admitted.type !== "hello") fail(`the right token: ${JSON.stringify(admitted)}`);
  const other = await handshake(remote, { origin: "http://evil.example:" + remote.pagePort, token: remote.token });
  if (other.status !== 403 && other.close !== 1008) fail(`another host's page with the token: ${JSON.stringify(other)}`);

  const p3 = await openPanel(b1, `${origin}/#token=wrong-${remote.token}`, { width: 1280, height: 800 });
  await until("a wrong token brings the page's question", async () => {
    const shown = await p3.isVisible("#token-input");
    return shown || { ok: false, seen: await p3.textContent("#status") };
  });
  const why = await p3.textContent("#token-why");
  if (!why.includes("refused")) fail("the page does not say the token was refused: " + why);
  await p3.screenshot({ path: path.join(shots, "panel-token.png") });
  await p3.fill("#token-input", remote.token);
  await p3.click("#token-form button");
  await live(p3, "the browser with the token");
  // Asked once: a reload keeps it.
  await p3.reload();
  await live(p3, "the browser after a reload");

  for (const h of hosts) {
    const q = await control(h, "quit");
    if (q[q.length - 1] !== "ok") fail(`${h.name}: quit: ${q.join(" | ")}`);
  }
  for (const h of hosts)
    await until(`${h.name}: hmi-host ends after quit`, () => h.exited || { ok: false, seen: "running" });
  for (const h of hosts)
    if (h.exited.code !== 0) fail(`${h.name}: hmi-host ended with ${JSON.stringify(h.exited)}: ${h.err}`);
  console.log("PASS; screenshots in " + shots);
}

main()
  .catch((e) => {
    console.error("FAIL: " + e.message);
    for (const h of hosts) console.error(`--- ${h.name} stdout:\n${h.out}\n--- ${h.name} stderr:\n${h.err}`);
    process.exitCode = 1;
  })
  .finally(async () => {
    for (const b of browsers) await b.close().catch(() => {});
    for (const h of hosts) if (!h.exited) h.child.kill("SIGKILL");
    fs.rmSync(work, { recursive: true, force: true });
  });
