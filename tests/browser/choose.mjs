// Chooses in the browser as a host does, in Debian's chromium driven
// through the DevTools protocol: on the page at ADDRESS, takes picture b of
// question 1 with a click, drops the picture file PICTURE on question 2,
// searches question 3 with other words and takes the first picture found,
// then ends with Done. Each step waits for the question's row to come back
// and for its picture to be shown, and prints one line; any step that
// fails, and any error of the page's own script, ends the script with
// status 1 and why.
//
//   node tests/browser/choose.mjs ADDRESS PICTURE
import { readFileSync } from "node:fs";
import { basename } from "node:path";
import { chromium } from "playwright-core";

const [address, picture] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  args: ["--no-sandbox", "--headless=new"],
});
let failed = false;
try {
  const page = await browser.newPage();
  page.on("pageerror", (error) => {
    console.log("page error: " + error.message);
    failed = true;
  });
  await page.goto(address);
  if (new URL(page.url()).search !== "") throw new Error("the secret stays in the address: " + page.url());
  const row = (number) => page.locator(`.row[data-number="${number}"]`);
  // The row's own picture once loaded, and what it shows.
  const shown = async (number) =>
    row(number)
      .locator(".own img")
      .evaluate(async (image) => {
        for (let wait = 0; wait < 100 && !(image.complete && image.naturalWidth > 0 && image.src); wait++) {
          await new Promise((done) => setTimeout(done, 50));
        }
        return image.src + " " + image.naturalWidth + "x" + image.naturalHeight;
      });
  // Waits for `ready` to hold, asking every 50 ms for at most 30 s. (The
  // page's own policy forbids the evaluated strings waitForFunction uses.)
  const until = async (ready, what) => {
    for (let wait = 0; wait < 600; wait++) {
      if (await ready()) return;
      await new Promise((done) => setTimeout(done, 50));
    }
    throw new Error("timed out waiting for " + what);
  };
  // Waits for the change under way on the row to be answered.
  const answered = async (number) => {
    const status = () => row(number).locator(".status").textContent();
    await until(async () => {
      const text = await status();
      return text !== "" && !text.startsWith("Working");
    }, `question ${number}'s answer`);
    const text = await status();
    if (await row(number).locator(".status.bad").count()) throw new Error(`question ${number}: ${text}`);
    return text;
  };

  const before = await shown(1);
  const clicked = performance.now();
  await row(1).locator('.alt[data-letter="b"]').click();
  const took = await answered(1);
  const after = await shown(1);
  const took_ms = Math.round(performance.now() - clicked);
  if (after === before || after.endsWith(" 0x0")) throw new Error("question 1 shows no new picture: " + after);
  console.log("clicked b: " + took.replace(/\s+/g, " ") + " | " + after.split(" ")[1] + " | shown " + took_ms + " ms after the click");

  const bytes = [...readFileSync(picture)];
  await row(2)
    .locator(".drop")
    .evaluate(
      (zone, [data, name]) => {
        const file = new File([new Uint8Array(data)], name, { type: "image/png" });
        const transfer = new DataTransfer();
        transfer.items.add(file);
        zone.dispatchEvent(new DragEvent("dragover", { dataTransfer: transfer, bubbles: true, cancelable: true }));
        zone.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));
      },
      [bytes, basename(picture)],
    );
  const dropped = await answered(2);
  console.log("dropped " + basename(picture) + ": " + dropped.replace(/\s+/g, " ") + " | " + (await shown(2)).split(" ")[1]);

  await row(3).click();
  await page.keyboard.press("/");
  await page.keyboard.type("gadget");
  await page.keyboard.press("Enter");
  const searched = await answered(3);
  console.log("searched: " + searched.replace(/\s+/g, " "));
  await page.keyboard.press("b");
  const chosen = await answered(3);
  console.log("took b: " + chosen.replace(/\s+/g, " ") + " | " + (await shown(3)).split(" ")[1]);

  await page.locator("#done").click();
  await until(async () => (await page.locator("body.finished").count()) > 0, "the end of the round");
  console.log("done: " + (await page.locator("#finished").textContent()));
} catch (error) {
  console.log("FAILED: " + error.message);
  failed = true;
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
