// What the browser tests and the web figures share: a native room server serving the built page, headless
// Chromium in a phone's emulation, and a person who taps the page where the game draws its controls.
import { spawn } from "node:child_process";
import { appendFileSync, mkdirSync } from "node:fs";
import path from "node:path";
import { createInterface } from "node:readline";
import { chromium } from "playwright-core";

// The two phones: a 9:16 one and a taller one, both at three device pixels to the CSS pixel.
const phones = {
    "540x960": { width: 540, height: 960 },
    "390x844": { width: 390, height: 844 },
};

// A failure that names the step and what the page showed then.
export class StepError extends Error {}

// Starts `vantora-server --web-root SITE` on free loopback ports and resolves once it listens.
// With `log`, every line the server writes goes there too, for the failures.
export async function startServer({ server, site, log }) {
    if (log) {
        mkdirSync(path.dirname(log), { recursive: true });
    }
    const child = spawn(server, ["--listen", "127.0.0.1:0", "--admin-listen", "127.0.0.1:0", "--web-root", site], {
        stdio: ["ignore", "pipe", "inherit"],
    });
    const lines = createInterface({ input: child.stdout });
    const listening = await new Promise((resolve, reject) => {
        child.once("exit", (code, signal) => reject(new Error(`vantora-server exited (${code ?? signal}) before it listened`)));
        // Read to the end, so that the server never blocks on a full pipe.
        lines.on("line", (line) => {
            if (log) {
                appendFileSync(log, `${line}\n`);
            }
            let entry;
            try {
                entry = JSON.parse(line);
            } catch {
                return;
            }
            if (entry.event === "listening") {
                resolve(entry);
            }
        });
    });
    return {
        url: `http://127.0.0.1:${listening.port}/`,
        port: listening.port,
        // Gone at once, as when the host is switched off: the kernel closes every connection.
        async kill() {
            if (child.exitCode !== null || child.signalCode !== null) {
                return;
            }
            const exited = new Promise((resolve) => child.once("exit", resolve));
            child.kill("SIGKILL");
            await exited;
        },
    };
}

export function launchBrowser() {
    return chromium.launch({ executablePath: process.env.VANTORA_CHROMIUM ?? "/usr/bin/chromium", headless: true });
}

// One phone: a browser context of its own (its own storage), one page, and a folder for its screenshots.
export async function openPhone(browser, { size, label, shots, contextOptions = {} }) {
    const viewport = phones[size];
    const context = await browser.newContext({
        viewport,
        deviceScaleFactor: 3,
        hasTouch: true,
        isMobile: true,
        ...contextOptions,
    });
    const page = await context.newPage();
    const messages = [];
    page.on("console", (message) => messages.push(`${message.type()}: ${message.text()}`));
    page.on("pageerror", (error) => messages.push(`page error: ${error.message}`));
    return new Phone({ context, page, size, label, shots, messages });
}

export class Phone {
    constructor({ context, page, size, label, shots, messages }) {
        Object.assign(this, { context, page, size, label, shots, messages });
        this.shotCount = 0;
        this.step = "opening the page";
        if (shots) {
            mkdirSync(shots, { recursive: true });
        }
    }

    // Names what the phone does now, for the screenshots and for any failure.
    begin(step) {
        this.step = step;
    }

    async shot(name) {
        if (!this.shots) {
            return;
        }
        const file = path.join(this.shots, `${this.label}-${String(++this.shotCount).padStart(2, "0")}-${name}.png`);
        await this.page.screenshot({ path: file });
    }

    // What the page shows now, in words, for failures.
    async seen() {
        const hook = await this.page
            .evaluate(() => (window.vantoraTest ? { screen: window.vantoraTest.screen(), hash: window.vantoraTest.stateHash() } : null))
            .catch((error) => ({ error: error.message }));
        const last = this.messages.slice(-8).join(" | ");
        return `${hook ? JSON.stringify(hook) : "no test hook on the page"}${last ? `; last console lines: ${last}` : ""}`;
    }

    async fail(what) {
        await this.shot(`FAILED-${this.step.replace(/[^a-z0-9]+/gi, "-")}`).catch(() => {});
        throw new StepError(`${this.label}: ${this.step}: ${what}; the page showed ${await this.seen()}`);
    }

    // The page's test hook: undefined until the game has started.
    screen() {
        return this.page.evaluate(() => window.vantoraTest?.screen());
    }

    stateHash() {
        return this.page.evaluate(() => window.vantoraTest?.stateHash());
    }

    // The named view's box in CSS pixels and its text, or null while it is not shown.
    view(viewPath) {
        return this.page.evaluate((name) => window.vantoraTest?.view(name) ?? null, viewPath);
    }

    // Polls `probe` until `accept` takes its value; on time-out fails with the last value seen.
    async waitFor(what, probe, accept, seconds = 30) {
        const until = Date.now() + seconds * 1000;
        let last;
        for (;;) {
            try {
                last = await probe();
            } catch (error) {
                last = `(${error.message.split("\n")[0]})`;
            }
            if (accept(last)) {
                return last;
            }
            if (Date.now() > until) {
                return this.fail(`waited ${seconds} s for ${what}, last saw ${JSON.stringify(last)}`);
            }
            await new Promise((resolve) => setTimeout(resolve, 100));
        }
    }

    waitScreen(name, seconds) {
        return this.waitFor(`the ${name} screen`, () => this.screen(), (screen) => screen === name, seconds);
    }

    waitView(viewPath, seconds) {
        return this.waitFor(`the view ${viewPath} to show`, () => this.view(viewPath), (view) => view != null, seconds);
    }

    async tapAt(x, y) {
        await this.page.touchscreen.tap(x, y);
    }

    // Taps the middle of a view once the page shows it where a tap reaches it.
    async tap(viewPath, seconds = 15) {
        const view = await this.waitFor(`${viewPath} to take a tap`, () => this.view(viewPath), (seen) => seen?.usable, seconds);
        await this.tapAt(view.x + view.width / 2, view.y + view.height / 2);
    }

    // Taps a text field and types into it, as a person would with the phone's keyboard: what the field
    // held is removed first.
    async type(fieldPath, text) {
        await this.tap(fieldPath);
        const held = (await this.view(fieldPath))?.text ?? "";
        for (let k = 0; k < held.length; ++k) {
            await this.page.keyboard.press("Backspace");
        }
        await this.page.keyboard.type(text, { delay: 30 });
    }

    async close() {
        await this.context.close();
    }
}
