// The web build's figures, measured in headless Chromium on loopback against a native vantora-server:
// what a first visit transfers (as sent, gzipped), what a second visit transfers, the time from loading
// the page to its first drawn title frame, and the frame time of a running match measured in the page.
// Reported, never asserted. Usage: node web-figures.mjs --server PATH --site DIR [--json FILE]
import { writeFileSync } from "node:fs";
import http from "node:http";
import net from "node:net";
import { parseArgs } from "node:util";
import { launchBrowser, openPhone, startServer } from "../../tests/web/phone.mjs";
import { chooseTwoSeats, createProfile, turnStep, waitForMatch } from "../../tests/web/person.mjs";

const { values: options } = parseArgs({
    options: { server: { type: "string" }, site: { type: "string" }, json: { type: "string" } },
});
if (!options.server || !options.site) {
    console.error("usage: node web-figures.mjs --server PATH --site DIR [--json FILE]");
    process.exit(2);
}
const kLoads = 5;
const kFrames = 600;

// Sits between the browser and the server and counts the bytes of every response body as they travel,
// so that a transfer is what really crossed the wire (compressed or not, from a cache or not).
function countingProxy(target) {
    const counts = new Map();
    const proxy = http.createServer((request, response) => {
        const upstream = http.request(
            { host: "127.0.0.1", port: target.port, path: request.url, method: request.method, headers: request.headers },
            (answer) => {
                response.writeHead(answer.statusCode, answer.headers);
                const file = new URL(request.url, "http://x").pathname;
                const count = counts.get(file) ?? { bytes: 0, requests: 0 };
                count.requests += 1;
                counts.set(file, count);
                answer.on("data", (chunk) => (count.bytes += chunk.length));
                answer.pipe(response);
            },
        );
        upstream.on("error", () => response.destroy());
        request.pipe(upstream);
    });
    // WebSocket upgrades pass through untouched.
    proxy.on("upgrade", (request, socket, head) => {
        const upstream = net.connect(target.port, "127.0.0.1", () => {
            const lines = [`${request.method} ${request.url} HTTP/1.1`];
            for (let k = 0; k < request.rawHeaders.length; k += 2) {
                lines.push(`${request.rawHeaders[k]}: ${request.rawHeaders[k + 1]}`);
            }
            upstream.write(`${lines.join("\r\n")}\r\n\r\n`);
            upstream.write(head);
            socket.pipe(upstream).pipe(socket);
        });
        upstream.on("error", () => socket.destroy());
        socket.on("error", () => upstream.destroy());
    });
    return new Promise((resolve) =>
        proxy.listen(0, "127.0.0.1", () =>
            resolve({
                url: `http://127.0.0.1:${proxy.address().port}/`,
                take() {
                    const taken = new Map(counts);
                    counts.clear();
                    return taken;
                },
                close: () => new Promise((done) => proxy.close(done)),
            }),
        ),
    );
}

// Wraps the page's animation frames before any of its scripts run: the time of the first frame drawn on
// the title, and, while recording, how long each frame's work took.
function frameProbe() {
    const probe = { titleAt: null, recording: false, durations: [] };
    window.__vantoraFrames = probe;
    const request = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (callback) =>
        request((time) => {
            const started = performance.now();
            callback(time);
            const ended = performance.now();
            if (probe.recording) {
                probe.durations.push(ended - started);
            }
            if (probe.titleAt === null && window.vantoraTest?.screen() === "Title") {
                probe.titleAt = ended;
            }
        });
}

function kind(file) {
    if (file.endsWith(".wasm")) return "wasm";
    if (file.endsWith(".data")) return "data";
    if (file.endsWith(".js")) return "script";
    return "page";
}

// Bytes by kind of file, and each file's bytes and requests (a file fetched twice shows it).
function byKind(counts) {
    const sums = { wasm: 0, data: 0, script: 0, page: 0 };
    for (const [file, count] of counts) {
        sums[kind(file)] += count.bytes;
    }
    return { ...sums, total: sums.wasm + sums.data + sums.script + sums.page, files: Object.fromEntries(counts) };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const megabytes = (bytes) => `${(bytes / 1e6).toFixed(2)} MB`;
const quiet = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function titleAfterLoad(phone, load) {
    await load();
    await phone.waitScreen("Title", 60);
    return phone.waitFor("a frame drawn on the title", () => phone.page.evaluate(() => window.__vantoraFrames?.titleAt), (at) => typeof at === "number", 30);
}

const server = await startServer({ server: options.server, site: options.site });
const proxy = await countingProxy(server);
const browser = await launchBrowser();
const figures = {};
try {
    // First visit: nothing cached, no service worker yet. The page is left to settle (the service worker
    // installs and may fetch what it keeps) before the bytes are summed.
    const phone = await openPhone(browser, { size: "540x960", label: "figures" });
    await phone.context.addInitScript(frameProbe);
    phone.begin("first visit");
    await phone.page.goto(proxy.url);
    await phone.waitScreen("ProfileCreate", 60);
    await phone.page.evaluate(() => navigator.serviceWorker?.ready);
    await quiet(2000);
    figures.firstVisit = byKind(proxy.take());
    const first = figures.firstVisit;
    console.log(`first visit: ${megabytes(first.total)} transferred (wasm ${megabytes(first.wasm)}, data ${megabytes(first.data)}, script ${megabytes(first.script)}, page ${megabytes(first.page)}); requests: ${Object.entries(first.files).map(([file, count]) => `${file} ${count.requests}`).join(", ")}`);

    await createProfile(phone, "Figures");
    proxy.take();
    phone.begin("second visit");
    await phone.page.reload();
    await phone.waitScreen("Title", 60);
    await quiet(2000);
    figures.secondVisit = byKind(proxy.take());
    console.log(`second visit: ${figures.secondVisit.wasm} bytes of wasm, ${figures.secondVisit.total} bytes in all transferred`);

    // Loads to the first title frame: from the caches (service worker and HTTP cache), and with both out of
    // the way (a context whose service workers are blocked, with the HTTP cache switched off).
    const warm = [];
    for (let k = 0; k < kLoads; ++k) {
        warm.push(await titleAfterLoad(phone, () => phone.page.reload()));
    }
    const cold = await openPhone(browser, { size: "540x960", label: "figures-cold", contextOptions: { serviceWorkers: "block" } });
    await cold.context.addInitScript(frameProbe);
    await cold.page.goto(proxy.url);
    await createProfile(cold, "Cold");
    const session = await cold.context.newCDPSession(cold.page);
    await session.send("Network.enable");
    await session.send("Network.setCacheDisabled", { cacheDisabled: true });
    const uncached = [];
    for (let k = 0; k < kLoads; ++k) {
        uncached.push(await titleAfterLoad(cold, () => cold.page.reload()));
    }
    await cold.close();
    figures.titleFrameMs = { cached: warm.map(Math.round), uncached: uncached.map(Math.round), cachedMedian: median(warm), uncachedMedian: median(uncached) };
    console.log(`load to the first title frame: median ${median(warm).toFixed(0)} ms from the caches (${figures.titleFrameMs.cached.join(", ")}), ${median(uncached).toFixed(0)} ms uncached (${figures.titleFrameMs.uncached.join(", ")})`);

    // A running match: the person plays seat 0 while the computer plays the other, and the frames are timed.
    phone.begin("a running match, frames timed");
    await chooseTwoSeats(phone, "versusComputer");
    await waitForMatch(phone);
    await phone.page.evaluate(() => {
        window.__vantoraFrames.durations = [];
        window.__vantoraFrames.recording = true;
    });
    const startedAt = Date.now();
    while ((await phone.page.evaluate(() => window.__vantoraFrames.durations.length)) < kFrames) {
        if (Date.now() - startedAt > 120 * 1000) {
            await phone.fail(`${kFrames} frames did not come in 120 s`);
        }
        await turnStep(phone);
        await quiet(250);
    }
    const durations = (await phone.page.evaluate(() => window.__vantoraFrames.durations)).slice(0, kFrames);
    const sorted = [...durations].sort((a, b) => a - b);
    figures.matchFrameMs = {
        frames: durations.length,
        mean: durations.reduce((sum, value) => sum + value, 0) / durations.length,
        p99: sorted[Math.ceil(0.99 * sorted.length) - 1],
        worst: sorted[sorted.length - 1],
        seconds: (Date.now() - startedAt) / 1000,
    };
    figures.renderer = await phone.page.evaluate(() => {
        const gl = document.createElement("canvas").getContext("webgl");
        const info = gl?.getExtension("WEBGL_debug_renderer_info");
        return info ? gl.getParameter(info.UNMASKED_RENDERER_WEBGL) : "unknown";
    });
    const frames = figures.matchFrameMs;
    console.log(`frame time of a running match over ${frames.frames} frames in ${frames.seconds.toFixed(1)} s: mean ${frames.mean.toFixed(2)} ms, p99 ${frames.p99.toFixed(2)} ms, worst ${frames.worst.toFixed(2)} ms (renderer: ${figures.renderer})`);
    await phone.close();
} finally {
    await browser.close();
    await proxy.close();
    await server.kill();
}

if (options.json) {
    writeFileSync(options.json, `${JSON.stringify(figures, null, 2)}\n`);
}
