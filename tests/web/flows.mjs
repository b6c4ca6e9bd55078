// The flows of the browser tests, each a person's way through the page on one or two phones.
import { chooseTwoSeats, createProfile, expectText, leaveMatch, playUntil, turnStep, waitForMatch } from "./person.mjs";

// The profile, a match against the computer until the person bought a tile, the way back to the title, and
// what a reload keeps.
export async function singlePlayer(phone, url, name) {
    phone.begin("loading the page");
    await phone.page.goto(url);
    await createProfile(phone, name);

    phone.begin("turning the music off in the settings");
    await phone.tap("titleScreen/settings");
    await phone.waitScreen("Settings");
    await phone.tap("settingsScreen/musicSwitch");
    await expectText(phone, "settingsScreen/musicSwitch/caption", "MUSIC: OFF");
    await phone.shot("settings-music-off");
    await phone.tap("settingsScreen/back");
    await phone.waitScreen("Title");

    phone.begin("starting a match against the computer");
    await chooseTwoSeats(phone, "versusComputer");
    await waitForMatch(phone);
    await phone.shot("match-started");

    phone.begin("rolling until a tile is offered and bought");
    const moneyBefore = (await phone.view("tab0/money"))?.text;
    const steps = await playUntil(phone, "buy");
    await phone.waitFor("the purchase to take the money", () => phone.view("tab0/money"), (money) => money && money.text !== moneyBefore);
    await phone.shot("bought");
    console.log(`${phone.label}: the person played ${steps.join(", ")}; money ${moneyBefore} -> ${(await phone.view("tab0/money")).text}`);

    phone.begin("leaving the match to the title");
    await leaveMatch(phone);
    await phone.waitView("titleScreen/resume");
    await phone.shot("back-on-title");

    phone.begin("reloading: the profile is kept");
    await phone.page.reload();
    await phone.waitScreen("Title", 60);
    await expectText(phone, "titleScreen/profileName", name);
    phone.begin("reloading: the match left against the computer is offered again");
    await phone.waitView("titleScreen/resume");
    await phone.shot("reloaded-title");
    phone.begin("reloading: the settings are kept");
    await phone.tap("titleScreen/settings");
    await phone.waitScreen("Settings");
    await expectText(phone, "settingsScreen/musicSwitch/caption", "MUSIC: OFF");
    await phone.shot("reloaded-settings");
    await phone.tap("settingsScreen/back");
    await phone.waitScreen("Title");
}

// One chat line from one phone, read on the other.
async function chat(from, to, line) {
    from.begin(`sending the chat line "${line}"`);
    await from.tap("boardScreen/optionChat");
    await from.waitView("chat/field");
    await from.type("chat/field", line);
    await from.page.keyboard.press("Enter");
    await expectText(from, "chat/message/text", line);
    await from.shot("chat-sent");
    await from.tap("chat/close");

    to.begin(`reading the chat line "${line}"`);
    await to.waitView("boardScreen/optionChat/newMessage");
    await to.tap("boardScreen/optionChat");
    await expectText(to, "chat/message/text", line);
    await to.shot("chat-read");
    await to.tap("chat/close");
    await to.waitFor("the chat to close", () => to.view("chat/field"), (field) => field === null);
}

// Both phones play their own turns until each has ended `turns` of them, then both must hold one state.
async function playTurns(phones, turns) {
    const ended = new Map(phones.map((phone) => [phone, 0]));
    const until = Date.now() + 240 * 1000;
    for (const phone of phones) {
        phone.begin(`playing ${turns} turns each`);
    }
    while ([...ended.values()].some((count) => count < turns)) {
        if (Date.now() > until) {
            await phones[0].fail(`the turns did not come round in 240 s (ended: ${[...ended.values()].join(", ")})`);
        }
        let acted = false;
        for (const phone of phones) {
            const before = await phone.stateHash();
            const step = await turnStep(phone);
            if (step === null) {
                continue;
            }
            acted = true;
            await phone.waitFor(`the state to change after tapping ${step}`, () => phone.stateHash(), (hash) => hash !== before, 20);
            if (step === "done") {
                ended.set(phone, ended.get(phone) + 1);
                await phone.shot(`turn-${ended.get(phone)}-ended`);
            }
        }
        if (!acted) {
            await new Promise((resolve) => setTimeout(resolve, 150));
        }
    }
    return sameState(phones);
}

// Waits until every phone holds the same, non-empty state hash, and says which.
async function sameState(phones) {
    let hashes = [];
    await phones[0].waitFor(
        "both phones to hold the same state",
        async () => (hashes = await Promise.all(phones.map((phone) => phone.stateHash()))),
        (seen) => seen.every((hash) => hash && hash === seen[0]),
        20,
    );
    return hashes[0];
}

export async function randomRoom(first, second) {
    for (const phone of [first, second]) {
        phone.begin("looking for a random online match of two");
        await chooseTwoSeats(phone, "online");
        await phone.waitScreen("MatchMaker");
        await phone.shot("finding-players");
    }
    for (const phone of [first, second]) {
        phone.begin("meeting in a random room");
        await waitForMatch(phone);
        await phone.shot("online-match");
    }
    await chat(first, second, "hello from the random room");
    const hash = await playTurns([first, second], 2);
    console.log(`random room: both phones ended on state ${hash}`);
    await leaveMatchOfTwo(first, second);
}

// The one who leaves a match of two gives it up: the other has won and sees the game's end.
async function leaveMatchOfTwo(leaver, winner) {
    leaver.begin("leaving the online match");
    await leaveMatch(leaver);
    winner.begin("winning the online match as the other leaves it");
    await winner.waitScreen("PostGame");
    await winner.shot("won");
    await winner.tap("postGameScreen/leave");
    await winner.waitScreen("Title");
}

export async function privateRoom(host, guest) {
    host.begin("creating a private room of two");
    await host.tap("titleScreen/withFriends");
    await host.waitScreen("CreateOrJoinPrivateRoom");
    await host.tap("createOrJoinRoomScreen/createRoom");
    await host.waitScreen("VersusPlayer");
    await expectText(host, "versusPlayerScreen/playerText", "2");
    await host.tap("versusPlayerScreen/play");
    await host.waitScreen("PrivateRoomCreated", 30);
    const code = (await host.waitFor("a room code", () => host.view("roomCreatedScreen/roomCode"), (view) => /^\d{4}$/.test(view?.text ?? ""))).text;
    await host.shot("room-created");
    await host.tap("roomCreatedScreen/continue");
    await host.waitScreen("WaitingForOthers");
    await host.shot("waiting-room");

    guest.begin(`joining the private room ${code} by its code`);
    await guest.tap("titleScreen/withFriends");
    await guest.waitScreen("CreateOrJoinPrivateRoom");
    await guest.tap("createOrJoinRoomScreen/joinRoom");
    await guest.waitScreen("JoinPrivateRoom");
    await guest.type("joinPrivateRoomScreen/codeField", code);
    await expectText(guest, "joinPrivateRoomScreen/codeField", code);
    await guest.shot("code-typed");
    await guest.tap("joinPrivateRoomScreen/join");
    for (const phone of [host, guest]) {
        phone.begin("meeting in the private room");
        await waitForMatch(phone);
        await phone.shot("private-match");
    }
    await chat(guest, host, "hello from the private room");
    const hash = await playTurns([host, guest], 2);
    console.log(`private room ${code}: both phones ended on state ${hash}`);
    await leaveMatchOfTwo(guest, host);
}

// The server goes away while one phone waits in its private room and another looks for a random match:
// both say the connection was lost and go back to the title. (A device whose running match loses the
// server leaves the match instead, as the other players see it do.)
export async function serverGone(server, host, searcher) {
    host.begin("waiting in a private room");
    await host.tap("titleScreen/withFriends");
    await host.waitScreen("CreateOrJoinPrivateRoom");
    await host.tap("createOrJoinRoomScreen/createRoom");
    await host.waitScreen("VersusPlayer");
    await host.tap("versusPlayerScreen/play");
    await host.waitScreen("PrivateRoomCreated", 30);
    await host.tap("roomCreatedScreen/continue");
    await host.waitScreen("WaitingForOthers");
    searcher.begin("looking for a random match");
    await chooseTwoSeats(searcher, "online");
    await searcher.waitScreen("MatchMaker");

    await server.kill();
    for (const phone of [host, searcher]) {
        phone.begin("losing the server");
        await phone.waitScreen("LostConnection", 30);
        await phone.shot("lost-connection");
        await phone.tap("lostConnectionScreen/ok");
        await phone.waitScreen("Title");
    }
}
