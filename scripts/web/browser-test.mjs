// The browser build's smoke test, run by scripts/web/test.sh: Debian's headless Chromium over the DevTools
// protocol against the page served on the loopback address. Prints one line per check and the figures;
// exits 1 when a check fails.
//   node browser-test.mjs BASE_URL OUT_DIR [--load-time-as-figure] [--check-frame-budgets] [--frame-budgets-only]
// --check-frame-budgets: the phone-sized frame times are checked against their budgets, not only printed;
// --frame-budgets-only: only those are measured (for repeated runs).
import { Browser, sleep } from "./cdp.mjs";
import { writeFileSync, mkdirSync } from "node:fs";
import { inflateSync } from "node:zlib";
import { get } from "node:http";
import { join } from "node:path";

const [base, outDir, ...flags] = process.argv.slice(2);
const knownFlags = ["--load-time-as-figure", "--check-frame-budgets", "--frame-budgets-only"];
const loadTimeAsFigure = flags.includes("--load-time-as-figure");
const checkFrameBudgets = flags.includes("--check-frame-budgets");
const frameBudgetsOnly = flags.includes("--frame-budgets-only");
if (!base || !outDir || flags.some((f) => !knownFlags.includes(f))) {
  console.error(`usage: browser-test.mjs BASE_URL OUT_DIR [${knownFlags.join("] [")}]`);
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });
const figures = {};
let failed = 0;
function check(name, ok, detail = "") {
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
  if (!ok) failed++;
}

// Distinct colours and the share of the commonest one in an 8-bit RGBA PNG (what Chromium writes).
function pngColours(png) {
  let pos = 8, width = 0, height = 0, idat = [];
  while (pos < png.length) {
    const len = png.readUInt32BE(pos), type = png.toString("ascii", pos + 4, pos + 8);
    if (type === "IHDR") { width = png.readUInt32BE(pos + 8); height = png.readUInt32BE(pos + 12); }
    if (type === "IDAT") idat.push(png.subarray(pos + 8, pos + 8 + len));
    pos += 12 + len;
  }
  const raw = inflateSync(Buffer.concat(idat)), bpp = 4, stride = width * bpp;
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[y * stride + x - bpp] : 0, b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= bpp && y > 0 ? out[(y - 1) * stride + x - bpp] : 0;
      let v = line[x];
      if (filter === 1) v += a; else if (filter === 2) v += b; else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c); v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      out[y * stride + x] = v & 255;
    }
  }
  const counts = new Map();
  for (let i = 0; i < out.length; i += 4) { const k = out.readUInt32BE(i); counts.set(k, (counts.get(k) || 0) + 1); }
  return { distinct: counts.size, commonest: Math.max(...counts.values()) / (width * height) };
}

const reportLine = /^level (\d+) \((.*)\) (FIRE|ICE): (\w+).* next level (\d+)$/;
const probeOf = (page) => page.probe();
async function waitForMenu(page, timeoutMs = 30000) {
  return page.waitFor("the menu", async () => {
    const s = await probeOf(page);
    return s && s.scene === "Game" && s.frames > 2 && page.lines(/waiting in the menu/).length ? s : null;
  }, timeoutMs);
}
const syncIdle = (page) => page.evaluate("!(Module.storageSync && (Module.storageSync.running || Module.storageSync.again))");

// The buttons a tap could press now come with the probe, at their centres in CSS pixels: the tests find
// them by name (and label) wherever the layout puts them.
const findButton = (s, name, label) => s && s.buttons && s.buttons.find((b) => b.name === name && (!label || label.test(b.label)));
async function waitForButton(page, name, label, timeoutMs = 15000) {
  return page.waitFor(`the button ${name}${label ? " " + label : ""}`, async () => findButton(await probeOf(page), name, label), timeoutMs);
}
async function tapButton(page, name, label) {
  const b = await waitForButton(page, name, label);
  await page.tap(b.x, b.y);
  return b;
}
// The button nearest a point (a shop tile's button changes name as the skin is bought and chosen).
const buttonNear = (s, x, y) => s.buttons.reduce((best, b) =>
  !best || Math.hypot(b.x - x, b.y - y) < Math.hypot(best.x - x, best.y - y) ? b : best, null);

// A rewarded advertisement in the ad stand-in, once it is up: waits until it has run, closes it. Returns
// what the countdown said when Close appeared.
async function watchAdToTheEnd(page) {
  await page.waitFor("the advertisement to open", async () => { const s = await probeOf(page); return s && s.ad && s.ad.shown; }, 15000);
  const close = await waitForButton(page, "Close", null, 60000);
  const said = (await probeOf(page)).ad.countdown;
  await page.tap(close.x, close.y);
  await page.waitFor("the advertisement to close", async () => { const s = await probeOf(page); return s && s.ad && !s.ad.shown; }, 15000);
  return said;
}
async function metrics(page, width, height, deviceScaleFactor) {
  await page.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile: true });
}
const canvasSize = (page) => page.evaluate(
  "({ width: Module.canvas.width, height: Module.canvas.height, cssWidth: Module.canvas.clientWidth, " +
  "cssHeight: Module.canvas.clientHeight, viewWidth: innerWidth, viewHeight: innerHeight, dpr: devicePixelRatio })");

// By touch from a menu past the tutorials (?level=4, on a throw-away profile): the boosted start's
// rewarded ad from opening to its reward, the ice side, and the layout at other sizes and pixel ratios
// with the buttons still pressable; then on the player's own profile the shop with a skin got through an
// ad and kept over a reload.
async function touchThroughTheMenu(page) {
  await page.goto(`${base}/index.html`);
  let menu = await waitForMenu(page);
  if (menu.level < 4) await page.goto(`${base}/index.html?level=4`), menu = await waitForMenu(page);

  // The boosted start: the ad opens, runs, is closed, and the button says the boost is on.
  await tapButton(page, "StartWithBoostButton");
  const said = await watchAdToTheEnd(page);
  const boosted = await waitForButton(page, "StartWithBoostButton", /Boost Active!/).catch(() => null);
  check("a rewarded ad by touch: open, wait, close, reward seen", said === "Reward earned" && boosted,
    `countdown "${said}", boost button "${boosted ? boosted.label : "(still offered)"}"`);

  // Rotation and resizes: the canvas fills the viewport at the pixel ratio (or at the lower one the game
  // took because its frames were slow at the screen's), and a tap still presses.
  const shapes = [["portrait", 390, 844, 3], ["landscape", 844, 390, 3], ["portrait", 412, 915, 2.625]];
  const backingRatio = async (dpr) => {
    const s = await probeOf(page);
    return s && s.sceneScale && s.sceneScale.framebuffer < dpr ? s.sceneScale.framebuffer : dpr;
  };
  for (const [name, width, height, dpr] of shapes) {
    await metrics(page, width, height, dpr);
    const fits = (c, ratio) => Math.abs(c.width - width * ratio) <= 1 && Math.abs(c.height - height * ratio) <= 1;
    const size = await page.waitFor(`the canvas at ${width}x${height}@${dpr}`, async () => {
      const c = await canvasSize(page);
      return c.viewWidth === width && fits(c, await backingRatio(dpr)) ? c : null;
    }, 10000).catch(() => canvasSize(page));
    const ratio = await backingRatio(dpr);
    check(`${name} ${width}x${height} at ${dpr}x: the canvas fills the viewport at the pixel ratio`,
      size.cssWidth === width && size.cssHeight === height && fits(size, ratio) && ratio >= 1,
      `backing ${size.width}x${size.height}${ratio < dpr ? ` (at ${ratio.toFixed(2)}, lowered for slow frames)` : ""}, ` +
        `shown at ${size.cssWidth}x${size.cssHeight} CSS px`);
    // The game's picture follows: the whole viewport, portrait or landscape.
    const [px, py, pw, ph] = await page.waitFor("the picture to follow", async () => {
      const p = (await probeOf(page)).picture;
      return p && p.join() === [0, 0, width, height].join() ? p : null;
    }, 10000).catch(async () => (await probeOf(page)).picture);
    check(`${name} ${width}x${height} at ${dpr}x: the picture fills the viewport`,
      px === 0 && py === 0 && pw === width && ph === height, `${pw}x${ph} at (${px}, ${py})`);
    // The layout follows: the shop opens from its button where it now is, and closes from its own.
    await tapButton(page, "ShopButton");
    const shop = await waitForButton(page, "CloseButton", /^X$/).catch(() => null);
    writeFileSync(join(outDir, `menu-${width}x${height}.png`), await page.screenshot());
    if (shop) {
      await page.tap(shop.x, shop.y);
      await waitForButton(page, "ShopButton").catch(() => null);
    }
    check(`${name} ${width}x${height} at ${dpr}x: a tap on a button presses it`, !!shop, shop ? "the shop opened and closed" : "the shop did not open");
  }
  await metrics(page, browser.width, browser.height, 1);
  await sleep(500);

  // The ice side by touch; a drag moves the ice king.
  await tapButton(page, "IceButton");
  const ice = await page.waitFor("the level to start on the ice side", async () => {
    const s = await probeOf(page);
    return s && s.running && s.side === "ICE" && s.player ? s : null;
  }, 15000).catch(() => null);
  check("a touch on ICE starts the level", !!ice, ice ? `level ${ice.level}` : "no level on the ice side");
  if (ice) {
    await page.drag([270, 780], [400, 700], 1500);
    const after = await probeOf(page);
    const moved = Math.hypot(after.player[0] - ice.player[0], after.player[1] - ice.player[1]);
    check("a touch-drag moves the ice king", moved > 1.0, `${moved.toFixed(2)} units`);
    writeFileSync(join(outDir, "play-ice.png"), await page.screenshot());
  }

  // The shop: a skin got through a rewarded ad, chosen, and still owned and chosen after a reload.
  await page.goto(`${base}/index.html`);
  await waitForMenu(page);
  await tapButton(page, "ShopButton");
  const video = await waitForButton(page, "VideoButton").catch(() => null);
  check("the shop offers a skin for an ad", !!video);
  if (!video) return;
  writeFileSync(join(outDir, "shop.png"), await page.screenshot());
  await page.tap(video.x, video.y);
  await watchAdToTheEnd(page);
  const owned = await page.waitFor("the skin to be owned", async () => {
    const b = buttonNear(await probeOf(page), video.x, video.y);
    return b && b.name === "SelectButton" ? b : null;
  }, 15000).catch(() => null);
  check("a skin got through the shop's ad is owned", !!owned, owned ? owned.label : "its tile still offers it");
  if (!owned) return;
  if (!/SELECTED/.test(owned.label)) await page.tap(owned.x, owned.y);
  const chosen = await page.waitFor("the skin to be chosen", async () => {
    const b = buttonNear(await probeOf(page), video.x, video.y);
    return b && /SELECTED/.test(b.label) ? b : null;
  }, 15000).catch(() => null);
  check("a tap chooses the skin", !!chosen);
  writeFileSync(join(outDir, "shop-after.png"), await page.screenshot());
  await page.waitFor("the profile to be saved", () => syncIdle(page), 10000);
  await page.goto(`${base}/index.html`);
  await waitForMenu(page);
  await tapButton(page, "ShopButton");
  await waitForButton(page, "CloseButton", /^X$/);
  // The close button can be up a frame or two before the tiles are laid out in their places, so wait
  // for the tile to arrive where it was before reading it.
  const tileThere = async () => {
    const b = buttonNear(await probeOf(page), video.x, video.y);
    return b && Math.hypot(b.x - video.x, b.y - video.y) < 20 && /^(SelectButton|VideoButton|PurchaseButton)$/.test(b.name) ? b : null;
  };
  const kept = await page.waitFor("the skin's tile", tileThere, 10000)
    .catch(async () => buttonNear(await probeOf(page), video.x, video.y));
  check("after a reload the skin is still owned and chosen", kept && kept.name === "SelectButton" && /SELECTED/.test(kept.label),
    kept ? `${kept.name} "${kept.label}"` : "no button there");
  await tapButton(page, "CloseButton", /^X$/);
  const back = await waitForButton(page, "ShopButton").catch(() => null);
  check("the shop closes by touch back to the menu", !!back);
}

// The server sends the precompressed files with their encoding, the type of the file itself, and Vary.
function fetchHead(path, acceptEncoding) {
  return new Promise((resolve, reject) => {
    const headers = acceptEncoding === null ? {} : { "Accept-Encoding": acceptEncoding };
    get(`${base}/${path}`, { headers }, (response) => {
      let bytes = 0;
      response.on("data", (chunk) => { bytes += chunk.length; });
      response.on("end", () => resolve({ status: response.statusCode, headers: response.headers, bytes }));
    }).on("error", reject);
  });
}
async function compressedFiles() {
  const cases = [["br, gzip", "br"], ["gzip", "gzip"], ["gzip;q=1.0, deflate", "gzip"], [null, undefined]];
  const seen = [];
  let ok = true;
  for (const [accept, wanted] of cases) {
    const r = await fetchHead("emberfrost.wasm", accept);
    const good = r.status === 200 && r.headers["content-encoding"] === wanted && r.headers["content-type"] === "application/wasm" &&
      /Accept-Encoding/i.test(r.headers.vary || "") && Number(r.headers["content-length"]) === r.bytes;
    ok = ok && good;
    seen.push(`${accept ?? "(none)"}: ${r.headers["content-encoding"] ?? "identity"} ${r.bytes} bytes${good ? "" : " WRONG"}`);
  }
  check("the server sends the precompressed files with Content-Encoding, their own type and Vary", ok, seen.join("; "));
}

// The first menu frame over Chromium's emulated slow links (a fresh tab, nothing cached). Figures for
// the note; checked against their budgets unless --load-time-as-figure.
async function slowNetworks() {
  const links = [
    ["4G", { latency: 20, downloadThroughput: 4e6 / 8, uploadThroughput: 3e6 / 8 }, 5000],
    // Chromium's own "Fast 3G" preset
    ["Fast 3G", { latency: 562.5, downloadThroughput: (1.6 * 1024 * 1024 / 8) * 0.9, uploadThroughput: (750 * 1024 / 8) * 0.9 }, 12000],
  ];
  for (const [name, link, budget] of links) {
    const tab = await browser.newPage();
    try {
      await tab.send("Network.enable");
      await tab.send("Network.setCacheDisabled", { cacheDisabled: true });
      await tab.send("Network.setBypassServiceWorker", { bypass: true });   // a first visit: nothing kept yet
      await tab.send("Network.emulateNetworkConditions", { offline: false, ...link });
      await tab.goto(`${base}/index.html`);
      await waitForMenu(tab, 60000);
      const ms = Math.round(await tab.evaluate("Module.firstFrameAt"));
      figures[`firstFrameMs${name.replace(/ /g, "")}`] = ms;
      if (loadTimeAsFigure) console.log(`figure first menu frame on emulated ${name} ${ms} ms (budget ${budget / 1000} s)`);
      else check(`first menu frame on emulated ${name} within ${budget / 1000} s`, ms <= budget, `${ms} ms`);
    } catch (e) {
      check(`the page loads on emulated ${name}`, false, e.message);
    } finally {
      await tab.close();
    }
  }
}

// Two fingers in play: the first one that lands steers until it lifts. A second finger taps the play
// area while the first holds the stick pushed; the player must keep moving after the second has lifted
// (the stick once re-centred on the second finger and then let go of both). In a tab of its own: after
// two touch points at once, Chromium's emulated touch delivers nothing more to the tab's next pages.
async function twoFingers() {
  const page = await browser.newPage();
  try {
    await twoFingersIn(page);
  } finally {
    await page.close();
  }
}
async function twoFingersIn(page) {
  await page.goto(`${base}/index.html?level=5`);
  await waitForMenu(page);
  await tapButton(page, "FireButton");
  const playing = await page.waitFor("the level to start on the fire side", async () => {
    const s = await probeOf(page);
    return s && s.running && s.side === "FIRE" && s.player ? s : null;
  }, 15000).catch(() => null);
  if (!playing) return check("two fingers: the first keeps the stick while a second one comes and goes", false, "no level started");
  await sleep(700);   // the stick takes touches half a second after the level starts
  // The stick's reading at each step: pushed straight up (the finger 100 px above where it landed, past
  // the stick's full travel) from the first finger's landing to its lift, whatever the second does.
  const a = [150, 700], pushed = [150, 600], b = [420, 500];
  const readings = [];
  const read = async (when) => {
    const s = await probeOf(page);
    readings.push({ when, ...s.stick, player: s.player });
  };
  await page.fingers("touchStart", [[...a, 1]]);
  for (let i = 1; i <= 5; i++) {
    await sleep(30);
    await page.fingers("touchMove", [[a[0], a[1] + (pushed[1] - a[1]) * i / 5, 1]]);
  }
  await sleep(200);
  await read("first finger pushed");
  await page.fingers("touchStart", [[...pushed, 1], [...b, 2]]);   // the second finger lands
  await sleep(150);
  await read("second finger down");
  await page.fingers("touchMove", [[...pushed, 1], [b[0] - 60, b[1] + 40, 2]]);
  await sleep(150);
  await read("second finger moved");
  await page.fingers("touchEnd", [[b[0] - 60, b[1] + 40, 2]]);   // ... and lifts; the first stays down
  await sleep(150);
  await read("second finger lifted");
  await page.fingers("touchMove", [[pushed[0] + 100, pushed[1] + 100, 1]]);   // the first now pushes right
  await sleep(150);
  await read("first finger turned");
  await page.fingers("touchEnd", []);
  await sleep(150);
  await read("all lifted");
  const up = (r) => r.shown && r.y > 0.95 && Math.abs(r.x) < 0.05 && r.base.join() === readings[0].base.join();
  const steady = readings.slice(0, 4).every(up);
  const turned = readings[4].shown && readings[4].x > 0.5;
  const released = !readings[5].shown && readings[5].x === 0 && readings[5].y === 0;
  const moved = Math.hypot(readings[4].player[0] - readings[0].player[0], readings[4].player[1] - readings[0].player[1]);
  check("two fingers: the first keeps the stick while a second one comes and goes", steady && turned && released && moved > 0.5,
    readings.map((r) => `${r.when}: ${r.shown ? "held" : "free"} (${r.x.toFixed(2)}, ${r.y.toFixed(2)})`).join("; ") +
      `; the player went ${moved.toFixed(2)} units`);
}

// A landscape phone (844x390): the play view is the whole screen, with the HUD along its edges. A tap on
// the pause button opens the pause panel; drags that start anywhere else, near either edge where the
// thumbs rest, steer the player. In a tab of its own, as for the two fingers.
async function landscape() {
  const page = await browser.newPage();
  try {
    await landscapeIn(page);
  } finally {
    await page.close();
  }
}
async function startLevel(page, query) {
  await page.goto(`${base}/index.html?${query}`);
  const menu = await waitForMenu(page);
  await tapButton(page, "FireButton");
  const playing = await page.waitFor("the level to start on the fire side", async () => {
    const s = await probeOf(page);
    return s && s.running && s.side === "FIRE" && s.player ? s : null;
  }, 15000).catch(() => null);
  if (playing) await sleep(700);   // the stick takes touches half a second after the level starts
  return { menu, playing: playing && await probeOf(page) };
}
// A thumb's drag from `from` by (dx, dy) px, held while the stick is read; the player's move over it.
async function thumbDrag(page, from, dx, dy) {
  const before = await probeOf(page);
  await page.touch("touchStart", [from]);
  for (let i = 1; i <= 10; i++) {
    await sleep(30);
    await page.touch("touchMove", [[from[0] + dx * i / 10, from[1] + dy * i / 10]]);
  }
  await sleep(1000);
  const held = await probeOf(page);
  await page.touch("touchEnd", []);
  await sleep(200);
  const after = await probeOf(page);
  const moved = Math.hypot(held.player[0] - before.player[0], held.player[1] - before.player[1]);
  return { held, after, moved };
}
async function landscapeIn(page) {
  await metrics(page, 844, 390, 1);
  const { playing } = await startLevel(page, "level=5");
  if (!playing) return check("landscape: the play view fills the screen", false, "no level started");
  check("landscape: the play view fills the screen", playing.picture.join() === [0, 0, 844, 390].join(),
    `picture ${playing.picture[2]}x${playing.picture[3]} at (${playing.picture[0]}, ${playing.picture[1]}) of 844x390`);
  // The HUD along the edges: the pause button in the top-left corner, the gold at the top right.
  const pause = playing.buttons.find((b) => b.name === "PauseButton");
  check("landscape: the pause button sits in the top-left corner", !!pause && pause.x < 60 && pause.y < 60,
    pause ? `at (${pause.x.toFixed(0)}, ${pause.y.toFixed(0)})` : "no pause button in play");
  // A thumb on the right edge steers up-left (open ground from the level's start).
  const right = await thumbDrag(page, [800, 300], -80, -80);
  writeFileSync(join(outDir, "landscape-play.png"), await page.screenshot());
  const steered = (d) => d.held.stick.shown && d.held.stick.x < -0.5 && d.held.stick.y > 0.5 && d.moved > 1.0 &&
    !d.after.stick.shown;
  const said = (d) => `stick (${d.held.stick.x.toFixed(2)}, ${d.held.stick.y.toFixed(2)}) ${d.held.stick.shown ? "held" : "free"}, ` +
    `${d.after.stick.shown ? "still held" : "let go"} after the lift, the player went ${d.moved.toFixed(2)} units`;
  check("landscape: a drag from the right edge steers", steered(right), said(right));
  // A tap on the pause button opens the pause panel, and Resume goes on.
  if (pause) await page.tap(pause.x, pause.y);
  const resume = await waitForButton(page, "ResumeButton").catch(() => null);
  if (resume) writeFileSync(join(outDir, "landscape-pause.png"), await page.screenshot());
  check("landscape: a tap on the pause button opens the pause panel", !!resume,
    resume ? `Resume at (${resume.x.toFixed(0)}, ${resume.y.toFixed(0)})` : "no pause panel");
  if (resume) {
    await page.tap(resume.x, resume.y);
    const back = await page.waitFor("the level to go on", async () => {
      const s = await probeOf(page);
      return s && s.running && !s.buttons.some((b) => b.name === "ResumeButton") ? s : null;
    }, 10000).catch(() => null);
    check("landscape: Resume closes the pause panel", !!back);
  }
  // A thumb near the left edge, in the level started afresh (the king may have caught the player by now),
  // steers the same way.
  const again = await startLevel(page, "level=5");
  if (!again.playing) return check("landscape: a drag from the left edge steers", false, "no level started");
  const left = await thumbDrag(page, [100, 300], -80, -80);
  check("landscape: a drag from the left edge steers", steered(left), said(left));
}

// The menu and a level at the portrait and landscape shapes of a phone and a desktop window: the picture
// is the whole viewport at each, and the screenshots (shape-*.png) show how it looks.
async function shapes() {
  const page = await browser.newPage();
  try {
    for (const [width, height] of [[390, 844], [540, 960], [844, 390], [1280, 720]]) {
      await metrics(page, width, height, 1);
      await page.goto(`${base}/index.html?level=5`);
      const menu = await waitForMenu(page);
      await sleep(500);
      writeFileSync(join(outDir, `shape-${width}x${height}-menu.png`), await page.screenshot());
      await tapButton(page, "FireButton");
      const playing = await page.waitFor("the level to start", async () => {
        const s = await probeOf(page);
        return s && s.running && s.player ? s : null;
      }, 15000).catch(() => null);
      if (playing) await sleep(1500);
      writeFileSync(join(outDir, `shape-${width}x${height}-play.png`), await page.screenshot());
      const whole = (p) => p && p.join() === [0, 0, width, height].join();
      check(`${width}x${height}: the menu and the level fill the viewport`, !!playing && whole(menu.picture) && whole(playing.picture),
        `menu ${menu.picture.join(" ")}, level ${playing ? playing.picture.join(" ") : "(not started)"}`);
    }
  } finally {
    await page.close();
  }
}

// A hidden page (another tab brought to the front: the page is hidden and its frames stop) opens the
// pause panel and stops the sound, as a lost focus does; the page's blur is held back here, so that the
// hiding alone does it. Back in front, the game stays paused (its clock stands still, the panel up)
// until the player resumes. In a tab of its own.
async function hiddenPage() {
  const page = await browser.newPage();
  let other = null;
  try {
    await page.goto(`${base}/index.html?level=5`);
    await waitForMenu(page);
    await tapButton(page, "FireButton");
    const playing = await page.waitFor("the level to start", async () => {
      const s = await probeOf(page);
      return s && s.running ? s : null;
    }, 15000).catch(() => null);
    if (!playing) return check("a hidden page pauses with its panel and its sound stops", false, "no level started");
    await sleep(700);
    const sound = "Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'";
    const before = await page.evaluate(sound);
    await page.evaluate("window.addEventListener('blur', (e) => { Module.blursHeld = (Module.blursHeld || 0) + 1; " +
      "e.stopImmediatePropagation(); }, true), 1");
    other = await browser.newPage();
    await browser.send("Target.activateTarget", { targetId: other.targetId });
    const hidden = await page.waitFor("the page to be hidden", async () =>
      (await page.evaluate("document.visibilityState")) === "hidden", 5000).catch(() => false);
    await sleep(500);
    const whileHidden = await page.evaluate(sound);
    await browser.send("Target.activateTarget", { targetId: page.targetId });
    const panel = await waitForButton(page, "ResumeButton", null, 10000).catch(() => null);
    const back = await probeOf(page);
    writeFileSync(join(outDir, "paused-when-hidden.png"), await page.screenshot());
    check("a hidden page pauses with its panel and its sound stops", hidden && !!panel && before === "running" &&
      whileHidden === "suspended",
      `${hidden ? "hidden" : "never hidden"}, sound ${before} -> ${whileHidden} while hidden; back in front the panel is ` +
        `${panel ? "up" : "not up"} (blur events held back: ${await page.evaluate("Module.blursHeld || 0")})`);
    // Back in front: the clock stands still until Resume, and goes on after it.
    await sleep(1500);
    const later = await probeOf(page);
    const stillPaused = !!panel && later.buttons.some((b) => b.name === "ResumeButton") && later.gameTime === back.gameTime;
    if (panel) await tapButton(page, "ResumeButton");
    await sleep(1000);
    const resumed = await probeOf(page);
    check("back from hidden the game stays paused until the player resumes", stillPaused &&
      resumed.gameTime > later.gameTime && !resumed.buttons.some((b) => b.name === "ResumeButton"),
      `game clock ${back.gameTime.toFixed(2)} s back, ${later.gameTime.toFixed(2)} s 1.5 s later, ` +
        `${resumed.gameTime.toFixed(2)} s a second after Resume`);
  } finally {
    if (other) await other.close();
    await page.close();
  }
}

// Installable and playable offline: after a first visit the service worker has kept the build, Chromium's
// own check finds nothing against installing it, and a second visit with the network off (DevTools'
// offline emulation) opens the menu and starts a level.
async function offline() {
  const page = await browser.newPage();
  try {
    await offlineIn(page);
  } finally {
    await page.close();
  }
}
async function offlineIn(page) {
  await page.goto(`${base}/index.html`);
  await waitForMenu(page);
  const kept = await page.waitFor("the service worker to keep the build", async () => {
    const r = await page.evaluate(`(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration || !registration.active || !navigator.serviceWorker.controller) return null;
      const names = (await caches.keys()).filter((n) => n.startsWith("emberfrost-"));
      if (names.length !== 1) return null;
      const files = (await (await caches.open(names[0])).keys()).map((k) => new URL(k.url).pathname.split("/").pop());
      return { name: names[0], files };
    })()`);
    return r && r.files.length >= 7 ? r : null;
  }, 30000).catch(() => null);
  check("the service worker keeps the build", !!kept && !kept.files.some((f) => /\.(br|gz)$/.test(f)),
    kept ? `${kept.name}: ${kept.files.join(", ")}` : "no worker in control with the files kept within 30 s");
  const manifest = await page.send("Page.getAppManifest");
  const parsed = manifest.data ? JSON.parse(manifest.data) : {};
  const sizes = (parsed.icons || []).map((i) => i.sizes).join(" ");
  check("the web app manifest names the game, its icons, portrait and full screen",
    parsed.name === "Emberfrost" && sizes === "192x192 512x512" && parsed.orientation === "portrait" &&
      ["fullscreen", "standalone"].includes(parsed.display) && (manifest.errors || []).length === 0,
    `${parsed.name}, icons ${sizes}, ${parsed.orientation}, ${parsed.display}; ${(manifest.errors || []).length} errors`);
  const installable = await page.send("Page.getInstallabilityErrors");
  const errors = installable.installabilityErrors || [];
  check("Chromium's installability check finds nothing against it", errors.length === 0,
    errors.length ? errors.map((e) => e.errorId).join(", ") : "no installability errors");
  await page.send("Network.enable");
  await page.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  try {
    const online = await page.evaluate("navigator.onLine");
    await page.goto(`${base}/index.html?level=5`);
    const menu = await waitForMenu(page, 30000).catch(() => null);
    let playing = null;
    if (menu) {
      writeFileSync(join(outDir, "offline-menu.png"), await page.screenshot());
      await tapButton(page, "FireButton");
      playing = await page.waitFor("the level to start offline", async () => {
        const s = await probeOf(page);
        return s && s.running ? s : null;
      }, 15000).catch(() => null);
    }
    check("a second visit with the network off opens the menu and plays", !!menu && !!playing && online === false,
      `${online === false ? "offline" : "still online"}; ${menu ? "menu" : "no menu"}, ${playing ? `level ${playing.level} started` : "no level"}`);
  } finally {
    await page.send("Network.emulateNetworkConditions", { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
  }
}

// Frame times on a phone-sized page at pixel ratio 3 (390x844 CSS pixels, a 1170x2532 canvas) under
// software WebGL, level 7 in play (the autopilot plays it): the frame interval (animation frame to
// animation frame) against its budgets, mean 17.5 ms and p99 25 ms; then with the CPU slowed 4x, the
// game's own work per frame (from the page's animation frame to the frame handed back) against p99 8 ms.
// The 3D scene's resolution settles in the first seconds, so each series starts after a settling time.
// Figures, or checks with --check-frame-budgets (the machine's other work moves them).
// The game's probe is not built during a series: a player's page never builds it.
async function measureFrames(page, ms) {
  await page.evaluate("window.emberfrostProbe = false, Module.frameWorkMs = []");
  const times = await page.evaluate(`new Promise((resolve) => {
    const times = []; const end = performance.now() + ${ms};
    const step = (t) => { times.push(t); if (t < end) requestAnimationFrame(step); else resolve(times); };
    requestAnimationFrame(step); })`);
  const work = await page.evaluate("Module.frameWorkMs.slice()");
  const last = (await probeOf(page)).frames;
  await page.evaluate("window.emberfrostProbe = true");
  await page.waitFor("the probe again", async () => (await probeOf(page)).frames > last, 10000);
  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b), mean = s.reduce((a, b) => a + b, 0) / Math.max(1, s.length);
    return { frames: s.length, mean: +mean.toFixed(2), p99: +(s.length ? s[Math.max(0, Math.ceil(0.99 * s.length) - 1)] : 0).toFixed(2) };
  };
  return { interval: stats(times.slice(1).map((t, i) => t - times[i])), work: stats(work) };
}
function frameBudget(name, value, budget) {
  const within = value <= budget;
  if (checkFrameBudgets) check(`${name} within ${budget} ms`, within, `${value} ms`);
  else console.log(`figure ${name} ${value} ms (${within ? "within" : "OVER"} the ${budget} ms budget)`);
}
// Level 7 from its start in a tab at 390x844, ratio 3; a series of `ms` frames after `settleMs`, with the
// CPU slowed `cpuRate` times over both. The level must still be in play at the series' end.
async function levelSevenSeries(page, cpuRate, settleMs, ms) {
  await metrics(page, 390, 844, 3);
  await page.goto(`${base}/index.html?level=7&autoplay=1&levels=1&seed=3`);
  const playing = await page.waitFor("level 7 in play at 390x844, ratio 3", async () => {
    const s = await probeOf(page);
    return s && s.running ? s : null;
  }, 60000);
  if (cpuRate !== 1) await page.send("Emulation.setCPUThrottlingRate", { rate: cpuRate });
  try {
    await sleep(settleMs);
    const series = await measureFrames(page, ms);
    const after = await probeOf(page);
    series.scene = after && after.sceneScale;
    series.inPlay = !!after && after.running && after.level === playing.level;
    return series;
  } finally {
    if (cpuRate !== 1) await page.send("Emulation.setCPUThrottlingRate", { rate: 1 });
  }
}
async function phoneFrames() {
  const page = await browser.newPage();
  try {
    const plain = await levelSevenSeries(page, 1, 2500, 7000);
    // The canvas is drawn at the framebuffer's ratio the game says it took; the interface at the canvas's
    // full resolution, the 3D scene at its own.
    const canvas = await canvasSize(page);
    const took = plain.scene ? plain.scene.framebuffer : 3;
    check("ratio 3: the canvas is at the ratio the game took", Math.abs(canvas.width - 390 * took) <= 1 &&
      Math.abs(canvas.height - 844 * took) <= 1 && canvas.cssWidth === 390,
      `${canvas.width}x${canvas.height} at ${took.toFixed(2)} pixels per CSS pixel`);
    writeFileSync(join(outDir, "level7-390x844-ratio3.png"), await page.screenshot());
    figures.ratio3FrameIntervalMs = plain.interval;
    figures.ratio3FrameWorkMs = plain.work;
    if (plain.scene) figures.ratio3SceneScale = plain.scene;
    const sceneText = (series) => series.scene ? `; the 3D scene at ${JSON.stringify(series.scene)}` : "";
    console.log(`figure level 7 at 390x844, ratio 3: frame interval mean ${plain.interval.mean} ms, p99 ` +
      `${plain.interval.p99} ms over ${plain.interval.frames} frames; the game's own work mean ${plain.work.mean} ms, ` +
      `p99 ${plain.work.p99} ms${sceneText(plain)}`);
    frameBudget("level 7 at ratio 3: frame interval mean", plain.interval.mean, 17.5);
    frameBudget("level 7 at ratio 3: frame interval p99", plain.interval.p99, 25);
    const slow = await levelSevenSeries(page, 4, 2500, 7000);
    figures.cpu4xFrameIntervalMs = slow.interval;
    figures.cpu4xFrameWorkMs = slow.work;
    if (slow.scene) figures.cpu4xSceneScale = slow.scene;
    console.log(`figure level 7 at ratio 3 with the CPU slowed 4x: the game's own work mean ${slow.work.mean} ms, ` +
      `p99 ${slow.work.p99} ms over ${slow.work.frames} frames; frame interval mean ${slow.interval.mean} ms, ` +
      `p99 ${slow.interval.p99} ms${sceneText(slow)}`);
    frameBudget("level 7 with the CPU slowed 4x: the game's own work per frame p99", slow.work.p99, 8);
    // On a busy machine the autopilot may finish the level before a series ends: said, not failed.
    for (const [name, series] of [["plain", plain], ["with the CPU slowed 4x", slow]])
      if (!series.inPlay) console.log(`note: level 7 ended before the ${name} series did; its figures include the frames after`);
  } finally {
    await page.close();
  }
}

const browser = await Browser.launch({ width: 540, height: 960 });
if (frameBudgetsOnly) {
  try {
    await phoneFrames();
  } catch (e) {
    check("the frame measurement ran to its end", false, e.stack || String(e));
  } finally {
    await browser.close();
  }
  writeFileSync(join(outDir, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  process.exit(failed ? 1 : 0);
}
try {
  const page = await browser.newPage();

  // 1. The menu appears, and how long the page took to its first drawn frame.
  await page.goto(`${base}/index.html`);
  const firstMenu = await waitForMenu(page);
  figures.firstFrameMs = Math.round(await page.evaluate("Module.firstFrameAt"));
  writeFileSync(join(outDir, "menu.png"), await page.screenshot());
  check("the menu appears", true, `first frame ${figures.firstFrameMs} ms after the page began loading`);
  if (loadTimeAsFigure) console.log(`figure page load to the first menu frame ${figures.firstFrameMs} ms (budget 5 s)`);
  else check("page load to the first menu frame within 5 s", figures.firstFrameMs <= 5000, `${figures.firstFrameMs} ms`);
  const progress = await page.evaluate("({ loaded: Module.loadedBytes, total: Module.totalBytes })");
  check("the loading count covers every byte of the three files", progress.total > 0 && progress.loaded === progress.total,
    `${progress.loaded} of ${progress.total} bytes`);
  await compressedFiles();
  await slowNetworks();

  // 2. A touch on the FIRE card starts the level; a touch-drag moves the player.
  await tapButton(page, "FireButton");
  const playing = await page.waitFor("the level to start on the fire side", async () => {
    const s = await probeOf(page);
    return s && s.running && s.side === "FIRE" && s.player ? s : null;
  }, 15000).catch((e) => { check("a touch on FIRE starts the level", false, e.message); return null; });
  if (playing) {
    check("a touch on FIRE starts the level", true, `level ${playing.level}`);
    await page.drag([270, 780], [270, 640], 1500);
    const after = await probeOf(page);
    const moved = Math.hypot(after.player[0] - playing.player[0], after.player[1] - playing.player[1]);
    check("a touch-drag moves the player", moved > 1.0, `${moved.toFixed(2)} units`);
    const shot = await page.screenshot();
    writeFileSync(join(outDir, "play.png"), shot);
    const colours = pngColours(shot);
    check("a screenshot of play is not blank", colours.distinct > 64 && colours.commonest < 0.98,
      `${colours.distinct} colours, the commonest covers ${(colours.commonest * 100).toFixed(0)} %`);
    // Leaving the page (it loses the focus): the pause panel opens and the sound stops.
    const soundBefore = await page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'");
    await page.evaluate("window.dispatchEvent(new Event('blur')), 1");
    const paused = await waitForButton(page, "ResumeButton", null, 10000).catch(() => null);
    const soundAfter = await page.evaluate("Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'");
    writeFileSync(join(outDir, "paused-on-blur.png"), await page.screenshot());
    check("a page that loses the focus pauses with its panel and its sound stops", !!paused && soundBefore === "running" && soundAfter === "suspended",
      `panel ${paused ? "open" : "not open"}, sound ${soundBefore} -> ${soundAfter}`);
    const notice = await page.evaluate("document.getElementById('notice').textContent");
    const persisted = await page.evaluate("navigator.storage.persisted()");
    check("a browser that does not keep the storage is told once", persisted || /may clear/.test(notice), persisted ? "the storage is kept" : JSON.stringify(notice));
  }

  // 3. An autoplay run of 3 levels prints 3 report lines with outcomes in the console.
  await page.goto(`${base}/index.html?autoplay=1&levels=3&seed=5`);
  const started = Date.now();
  const reports = await page.waitFor("3 report lines", async () => {
    const lines = page.lines(reportLine);
    return lines.length >= 3 ? lines : null;
  }, 300000).catch((e) => { check("autoplay of 3 levels reports 3 outcomes", false, e.message); return null; });
  if (reports) {
    figures.autoplaySeconds = Math.round((Date.now() - started) / 1000);
    figures.reports = reports;
    check("autoplay of 3 levels reports 3 outcomes", reports.length === 3, reports.map((l) => l.replace(/ in .*/, "")).join("; "));
    const reached = Number(reportLine.exec(reports[reports.length - 1])[5]);
    check("the autoplay run plays on a throw-away profile", page.lines(/throw-away profile/).length > 0 && reached > 1,
      `it reached level ${reached}`);
    // 4. After a reload the player's own profile is as it was: the run neither read nor wrote it.
    await page.goto(`${base}/index.html`);
    const menu = await waitForMenu(page);
    const noticeAgain = await page.evaluate("document.getElementById('notice').textContent");
    check("the storage notice is not said again on a later visit", noticeAgain === "", JSON.stringify(noticeAgain));
    check("after a reload the player's stored level is untouched by the run", menu.storedLevel === firstMenu.storedLevel &&
      menu.level === firstMenu.storedLevel, `before ${firstMenu.storedLevel}, after ${menu.storedLevel}, playing ${menu.level}`);
  }
  await twoFingers();
  await landscape();
  await shapes();
  await hiddenPage();
  await offline();
  await touchThroughTheMenu(page);

  // 5. A page with a bad option shows its message.
  for (const [query, mentions] of [["levels=0", "--levels"], ["bogus=1", "unknown option 'bogus'"], ["autoplay=maybe", "takes 1 or 0"],
    ["level=0x10", "decimal digits, got '0x10'"], ["level=4.5", "decimal digits, got '4.5'"],
    ["side=fire%00ice", "'side' has a control character"]]) {
    await page.goto(`${base}/index.html?${query}`);
    const text = await page.waitFor(`the message for ?${query}`, () => page.evaluate(
      "document.getElementById('message').style.display === 'block' ? document.getElementById('message').textContent : ''"), 20000)
      .catch(() => "");
    check(`?${query} shows one clear message`, text.includes(mentions), JSON.stringify(text));
  }

  // A page built for release takes no dev option: the game plays as if it had not been given.
  await page.goto(`${base}/index.html?dev=1`);
  await waitForMenu(page);
  check("a release page ignores ?dev=1", page.lines(/ignores it/).length === 1 && page.lines(/throw-away/).length === 0,
    page.lines(/dev/).join(" | ") || "no word about it");

  // 6. Frame time on level 7 in play (the autopilot plays it), at 540x960 with software WebGL2.
  await page.goto(`${base}/index.html?level=7&autoplay=1&levels=1&seed=3`);
  await page.waitFor("level 7 in play", async () => { const s = await probeOf(page); return s && s.running ? s : null; }, 60000);
  await page.evaluate("Module.frameWorkMs = []");
  const intervals = await page.evaluate(`new Promise((resolve) => {
    const times = []; const end = performance.now() + 8000;
    const step = (t) => { times.push(t); if (t < end) requestAnimationFrame(step); else resolve(times); };
    requestAnimationFrame(step); })`);
  const work = await page.evaluate("Module.frameWorkMs.slice()");
  const stats = (xs) => {
    const s = [...xs].sort((a, b) => a - b), mean = s.reduce((a, b) => a + b, 0) / s.length;
    return { frames: s.length, mean: +mean.toFixed(2), p99: +s[Math.max(0, Math.ceil(0.99 * s.length) - 1)].toFixed(2) };
  };
  figures.frameIntervalMs = stats(intervals.slice(1).map((t, i) => t - intervals[i]));
  figures.frameWorkMs = stats(work);
  writeFileSync(join(outDir, "level7.png"), await page.screenshot());
  // A figure for the note, not a check: software WebGL's time depends on how busy the machine is.
  const within = figures.frameIntervalMs.mean <= 16.7 ? "within" : "OVER";
  console.log(`figure level 7 frame interval mean ${figures.frameIntervalMs.mean} ms (${within} the 16.7 ms budget), ` +
    `p99 ${figures.frameIntervalMs.p99} ms; the game's own work per frame mean ${figures.frameWorkMs.mean} ms, ` +
    `p99 ${figures.frameWorkMs.p99} ms`);
  await phoneFrames();
  // The settings the page remembers for the interface's renderer are the ones the browser holds.
  const kept = await page.evaluate(`(() => {
    const gl = Module.canvas.getContext("webgl2"), kept = gl.__kept || {};
    const list = (v) => typeof v === "number" ? [v] : Array.from(v || []);
    return Object.keys(kept).map((k) => [Number(k).toString(16), list(kept[k]), list(gl.getParameter.fromBrowser.call(gl, Number(k)))]);
  })()`);
  const differ = kept.filter(([, mine, theirs]) => mine.join() !== theirs.join());
  check("the WebGL settings the page remembers match the browser's", kept.length > 0 && differ.length === 0,
    differ.length ? differ.map(([k, m, t]) => `0x${k}: ${m} vs ${t}`).join("; ") : `${kept.length} settings`);
  check("no script errors on the page", page.errors.length === 0, page.errors.slice(0, 3).join(" | "));

  // The game speaks the browser's language: a Russian browser gets the Russian menu.
  const russian = await browser.newPage();
  await russian.send("Network.setUserAgentOverride", { userAgent: "Mozilla/5.0 (emberfrost test)", acceptLanguage: "ru-RU,ru" });
  await russian.goto(`${base}/index.html`);
  const shop = await waitForButton(russian, "ShopButton", /Магазин/, 30000).catch(() => null);
  check("a browser preferring Russian shows the menu in Russian", !!shop, shop ? `"${shop.label}"` : "no Russian shop button");
  await russian.close();
} catch (e) {
  check("the browser test ran to its end", false, e.stack || String(e));
} finally {
  await browser.close();
}
writeFileSync(join(outDir, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
console.log(`figures: ${join(outDir, "figures.json")}; screenshots: ${outDir}/*.png`);
process.exit(failed ? 1 : 0);
