// A person's ways through the game's screens, by taps on the page and the phone's keyboard.

// From the first start's welcome to the title with a profile of that name.
export async function createProfile(phone, name) {
    phone.begin("the first start welcomes with a profile to make");
    await phone.waitScreen("ProfileCreate", 60);
    await phone.shot("welcome");
    await expectFillsPage(phone, "profileCreateScreen/backdrop");
    phone.begin("creating a profile");
    await phone.tap("profileCreateScreen/createProfile");
    await phone.waitScreen("ProfileEdit");
    await phone.type("profileScreen/nameField", name);
    await phone.waitFor(`the name field to read ${name}`, () => phone.view("profileScreen/nameField"), (field) => field?.text === name);
    await phone.shot("profile-typed");
    await phone.tap("profileScreen/done");
    await phone.waitScreen("Title");
    await expectText(phone, "titleScreen/profileName", name);
    await expectFillsPage(phone, "titleScreen/backdrop");
    await phone.shot("title-with-profile");
}

// A screen's backdrop covers the whole page, whatever the phone's shape.
export async function expectFillsPage(phone, viewPath) {
    const { width, height } = phone.page.viewportSize();
    const box = await phone.view(viewPath);
    const fills = box && [box.x, box.y, box.width - width, box.height - height].every((gap) => Math.abs(gap) < 1);
    if (!fills) {
        await phone.fail(`${viewPath} should cover the page's ${width}x${height} CSS pixels, it covers ${box ? `${box.width.toFixed(0)}x${box.height.toFixed(0)} at ${box.x.toFixed(0)},${box.y.toFixed(0)}` : "nothing"}`);
    }
}

export async function expectText(phone, viewPath, text, seconds = 10) {
    return phone.waitFor(`${viewPath} to read "${text}"`, () => phone.view(viewPath), (view) => view?.text === text, seconds);
}

// From the title to the players' screen of a mode, then the seat count left at two, then on.
export async function chooseTwoSeats(phone, titleButton) {
    await phone.tap(`titleScreen/${titleButton}`);
    await phone.waitScreen("VersusPlayer");
    await expectText(phone, "versusPlayerScreen/playerText", "2");
    await phone.tap("versusPlayerScreen/play");
}

// Waits for the match's board with its first turn begun.
export async function waitForMatch(phone, seconds = 60) {
    await phone.waitScreen("Match", seconds);
    await phone.waitFor("the board's opening to end", () => phone.stateHash(), (hash) => typeof hash === "string" && hash !== "", seconds);
}

// One step of the person's turn, if the page offers one: what was tapped, or null. Windows that stand over
// the board come first, as they take the taps.
export async function turnStep(phone) {
    const offer = await phone.view("forSaleWindow/buy");
    if (offer) {
        if (offer.usable) {
            await phone.tap("forSaleWindow/buy");
            return "buy";
        }
        await phone.tap("forSaleWindow/auction");
        return "auction";
    }
    for (const [window, choice] of [
        ["auction", "fold"],
        ["inJailWindow", "payFine"],
        ["inJailWindow", "rollForDouble"],
        ["payOrTakeAChanceWindow", "payTen"],
        ["insufficientFundWindow", "ok"],
        ["bankruptcyOrRepayWindow", "bankruptcy"],
    ]) {
        const view = await phone.view(`${window}/${choice}`);
        if (view?.usable) {
            await phone.tap(`${window}/${choice}`);
            return choice;
        }
    }
    for (const control of ["roll", "done"]) {
        const view = await phone.view(`boardScreen/${control}`);
        if (view?.usable) {
            await phone.tap(`boardScreen/${control}`);
            return control;
        }
    }
    return null;
}

// Runs the person's turn steps until `wanted` was done (its step name) or the time is up; waits after each
// tap until the state the devices share moved on, so that no control is tapped twice for one turn.
export async function playUntil(phone, wanted, seconds = 120) {
    const until = Date.now() + seconds * 1000;
    const done = [];
    while (Date.now() < until) {
        const before = await phone.stateHash();
        const step = await turnStep(phone);
        if (step === null) {
            await new Promise((resolve) => setTimeout(resolve, 150));
            continue;
        }
        done.push(step);
        await phone.waitFor(`the state to change after tapping ${step}`, () => phone.stateHash(), (hash) => hash !== before, 20);
        if (step === wanted) {
            return done;
        }
    }
    return phone.fail(`did not get to ${wanted} in ${seconds} s; the person tapped ${done.join(", ") || "nothing"}`);
}

// From a running match back to the title, through the pause menu and its question.
export async function leaveMatch(phone) {
    await phone.tap("boardScreen/optionMenu");
    await phone.waitScreen("Pause");
    await phone.shot("paused");
    await phone.tap("pauseScreen/leave");
    await phone.waitScreen("LeaveGame");
    await phone.tap("leaveGameDialog/leave");
    await phone.waitScreen("Title");
}
