// A small DevTools-protocol client for Debian's headless Chromium (Debian 12's node 18 or later):
// starts the browser with a private profile folder, opens pages, and drives them (touch, console lines,
// script evaluation, screenshots). No browser is downloaded: it runs /usr/bin/chromium.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class Browser {
  // The DevTools protocol over a pipe (--remote-debugging-pipe: JSON messages ended by a NUL byte, written
  // to the browser's fd 3, read from its fd 4): no WebSocket client is needed, which Debian 12's node lacks.
  static async launch({ width = 540, height = 960, binary = process.env.CHROMIUM || "chromium" } = {}) {
    const profile = mkdtempSync(join(tmpdir(), "emberfrost-chromium-"));
    const args = ["--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader",
      "--use-angle=swiftshader", "--disable-background-networking", "--disable-component-update",
      "--disable-sync", "--no-first-run", "--no-default-browser-check", "--mute-audio",
      "--autoplay-policy=user-gesture-required", "--disable-background-timer-throttling",
      "--disable-renderer-backgrounding", "--disable-backgrounding-occluded-windows",
      `--window-size=${width},${height}`, `--user-data-dir=${profile}`, "--remote-debugging-pipe", "about:blank"];
    const proc = spawn(binary, args, { stdio: ["ignore", "ignore", "pipe", "pipe", "pipe"] });
    let stderr = "";
    proc.stderr.on("data", (chunk) => { stderr = (stderr + chunk).slice(-4000); });
    const browser = new Browser(proc, profile, width, height);
    await new Promise((resolve, reject) => {
      proc.once("spawn", resolve);
      proc.once("error", (e) => reject(new Error(`${binary} could not be started: ${e.message}`)));
    });
    browser.connect(proc.stdio[3], proc.stdio[4]);
    proc.on("exit", (code) => {
      for (const { reject, method } of browser.pending.values()) reject(new Error(`chromium exited (${code}) during ${method}:\n${stderr}`));
      browser.pending.clear();
    });
    const timer = setTimeout(() => proc.kill("SIGKILL"), 30000);
    try {
      await browser.send("Browser.getVersion");
    } catch (e) {
      throw new Error(`chromium did not answer on its DevTools pipe in 30 s: ${e.message}`);
    } finally {
      clearTimeout(timer);
    }
    return browser;
  }

  constructor(proc, profile, width, height) {
    Object.assign(this, { proc, profile, width, height, nextId: 1, pending: new Map(), listeners: [] });
  }

  connect(output, input) {
    this.output = output;
    output.on("error", () => {});   // the browser gone: its exit fails what is pending
    let buffered = [];
    input.on("data", (chunk) => {
      let start = 0;
      for (let end = chunk.indexOf(0); end !== -1; end = chunk.indexOf(0, start)) {
        buffered.push(chunk.subarray(start, end));
        this.receive(JSON.parse(Buffer.concat(buffered).toString("utf8")));
        buffered = [];
        start = end + 1;
      }
      if (start < chunk.length) buffered.push(chunk.subarray(start));
    });
  }

  receive(msg) {
    if (msg.id && this.pending.has(msg.id)) {
      const { resolve, reject, method } = this.pending.get(msg.id);
      this.pending.delete(msg.id);
      if (msg.error) reject(new Error(`${method}: ${msg.error.message}`));
      else resolve(msg.result);
    } else if (msg.method) {
      for (const l of this.listeners) l(msg);
    }
  }

  send(method, params = {}, sessionId = undefined) {
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    const reply = new Promise((resolve, reject) => this.pending.set(id, { resolve, reject, method }));
    this.output.write(JSON.stringify(message) + "\0");
    return reply;
  }

  async newPage() {
    const { targetId } = await this.send("Target.createTarget", { url: "about:blank" });
    const { sessionId } = await this.send("Target.attachToTarget", { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.setUp();
    return page;
  }

  async close() {
    try { await this.send("Browser.close"); } catch { /* already gone */ }
    await new Promise((resolve) => { if (this.proc.exitCode !== null) resolve(); else this.proc.on("exit", resolve); setTimeout(resolve, 5000); });
    if (this.proc.exitCode === null) this.proc.kill("SIGKILL");
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    Object.assign(this, { browser, targetId, sessionId, console: [], errors: [] });
    browser.listeners.push((msg) => {
      if (msg.sessionId !== sessionId) return;
      if (msg.method === "Runtime.consoleAPICalled") {
        const text = msg.params.args.map((a) => a.value ?? a.description ?? "").join(" ");
        this.console.push({ type: msg.params.type, text, at: Date.now() });
        if (process.env.EMBERFROST_WEB_VERBOSE) console.log(`  [page ${msg.params.type}] ${text}`);
      } else if (msg.method === "Runtime.exceptionThrown") {
        this.errors.push(msg.params.exceptionDetails.exception?.description || msg.params.exceptionDetails.text);
      }
    });
  }

  send(method, params = {}) { return this.browser.send(method, params, this.sessionId); }

  async setUp() {
    await this.send("Runtime.enable");
    await this.send("Page.enable");
    // The game publishes its probe (Module.probe) only for a page that asks for it.
    await this.send("Page.addScriptToEvaluateOnNewDocument", { source: "window.emberfrostProbe = true;" });
    await this.send("Emulation.setDeviceMetricsOverride",
      { width: this.browser.width, height: this.browser.height, deviceScaleFactor: 1, mobile: true });
    await this.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  }

  async goto(url) {
    this.console = [];
    this.errors = [];
    await this.send("Page.navigate", { url });
    // The old document answers until the new one has replaced it.
    await this.waitFor(`the page ${url}`, async () => {
      const here = await this.evaluate("location.href + ' ' + document.readyState").catch(() => "");
      return here === `${new URL(url).href} complete`;
    }, 30000);
  }

  async evaluate(expression) {
    const r = await this.send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) throw new Error(`${expression}: ${r.exceptionDetails.exception?.description || r.exceptionDetails.text}`);
    return r.result.value;
  }

  // The game's own look at itself (see src/app/PageProbe.h); null before the module is running.
  async probe() {
    const text = await this.evaluate("typeof Module !== 'undefined' && Module.probe ? Module.probe : ''");
    return text ? JSON.parse(text) : null;
  }

  async waitFor(what, predicate, timeoutMs) {
    const start = Date.now();
    for (;;) {
      const value = await predicate();
      if (value) return value;
      if (Date.now() - start > timeoutMs) throw new Error(`timed out after ${timeoutMs / 1000} s waiting for ${what}`);
      await sleep(100);
    }
  }

  lines(pattern) { return this.console.filter((c) => pattern.test(c.text)).map((c) => c.text); }

  async touch(type, points) {
    await this.send("Input.dispatchTouchEvent",
      { type, touchPoints: points.map(([x, y], i) => ({ x, y, id: i, radiusX: 4, radiusY: 4, force: 1 })) });
  }

  // Several fingers at once, each [x, y, id]. touchStart and touchMove list every finger that is down
  // (a new id lands); touchEnd lifts the fingers it lists, or every finger when it lists none. (A
  // finger left out of a touchMove does not lift that one: Chromium lifts another.)
  async fingers(type, points) {
    await this.send("Input.dispatchTouchEvent",
      { type, touchPoints: points.map(([x, y, id]) => ({ x, y, id, radiusX: 4, radiusY: 4, force: 1 })) });
  }

  async tap(x, y) {
    await this.touch("touchStart", [[x, y]]);
    await sleep(80);
    await this.touch("touchEnd", []);
  }

  // Presses at `from`, slides to `to` in steps, holds there for `holdMs`, lets go.
  async drag(from, to, holdMs) {
    await this.touch("touchStart", [from]);
    const steps = 10;
    for (let i = 1; i <= steps; i++) {
      await sleep(30);
      await this.touch("touchMove", [[from[0] + (to[0] - from[0]) * i / steps, from[1] + (to[1] - from[1]) * i / steps]]);
    }
    const end = Date.now() + holdMs;
    while (Date.now() < end) {
      await sleep(100);
      await this.touch("touchMove", [to]);
    }
    await this.touch("touchEnd", []);
  }

  async screenshot() {
    const { data } = await this.send("Page.captureScreenshot", { format: "png" });
    return Buffer.from(data, "base64");
  }

  async close() { await this.browser.send("Target.closeTarget", { targetId: this.targetId }); }
}
