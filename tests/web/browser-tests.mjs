// The web build played in headless Chromium in a phone's emulation, against a native vantora-server that
// serves the page: a profile made by taps and typing, a match against the computer up to a purchase, the
// profile and settings kept over a reload, two phones in a random and in a private online room, and
// phones whose server went away before their match.
// Usage: node browser-tests.mjs --server PATH --site DIR --shots DIR
import { parseArgs } from "node:util";
import { launchBrowser, openPhone, startServer, StepError } from "./phone.mjs";
import { privateRoom, randomRoom, serverGone, singlePlayer } from "./flows.mjs";

const { values: options } = parseArgs({
    options: { server: { type: "string" }, site: { type: "string" }, shots: { type: "string" } },
});
for (const required of ["server", "site", "shots"]) {
    if (!options[required]) {
        console.error(`usage: node browser-tests.mjs --server PATH --site DIR --shots DIR (missing --${required})`);
        process.exit(2);
    }
}

const server = await startServer({ server: options.server, site: options.site, log: `${options.shots}/server.log` });
const browser = await launchBrowser();
let failed = false;
const phones = [];
try {
    // Each phone is its own browser context, so each keeps its own storage across its reload.
    const tall = await openPhone(browser, { size: "390x844", label: "390x844", shots: options.shots });
    const wide = await openPhone(browser, { size: "540x960", label: "540x960", shots: options.shots });
    phones.push(tall, wide);
    await singlePlayer(wide, server.url, "Ada");
    await singlePlayer(tall, server.url, "Bea");
    await randomRoom(wide, tall);
    await privateRoom(tall, wide);
    await serverGone(server, wide, tall);
    console.log(`browser tests passed; screenshots in ${options.shots}`);
} catch (error) {
    failed = true;
    console.error(error instanceof StepError ? `FAILED: ${error.message}` : error);
    // The other phone's side of a failed meeting tells as much as the failing one's.
    for (const phone of phones) {
        await phone.shot("at-failure").catch(() => {});
        console.error(`${phone.label} at the failure: ${await phone.seen()}`);
    }
    console.error(`the server's log: ${options.shots}/server.log`);
} finally {
    await browser.close();
    await server.kill();
}
process.exit(failed ? 1 : 0);
