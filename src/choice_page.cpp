// The page served for choosing.
#include "choice_page.h"

#include "paths.h"
#include "review.h"
#include "text.h"

namespace vg {

namespace {

// Rows: the picture, what the question is, then its others side by side.
constexpr std::string_view style =
    R"(body{margin:0;padding:12px 16px 64px;font:15px/1.4 system-ui,sans-serif;background:#f2f2f2;color:#1e1e1e}
h1{font-size:20px;margin:0 0 4px}
.how{margin:0 0 12px;font-size:14px}
.row{display:grid;grid-template-columns:240px minmax(220px,300px) 1fr;gap:12px;background:#fff;border-radius:6px;)"
    R"(padding:10px;margin:0 0 10px;box-shadow:0 1px 3px rgba(0,0,0,.2);overflow-wrap:anywhere}
.row.current{outline:3px solid #1a5fb4}
.row.doubt{border-left:8px solid #b26a00}
.row.failed{border-left:8px solid #b3261e}
.row.busy{opacity:.6}
.own,.alt{margin:0;font-size:12px;line-height:1.3}
.own img{display:block;width:240px;height:180px;object-fit:contain;background:#d8d8d8}
.alts{display:flex;gap:8px;overflow-x:auto;align-items:flex-start}
.alt{width:200px;flex:none;cursor:pointer;border:2px solid transparent;border-radius:4px}
.alt:hover,.alt:focus{border-color:#1a5fb4}
.alt img,.alt .none{display:block;width:200px;height:150px;object-fit:contain;background:#d8d8d8}
.alt .none{display:flex;align-items:center;justify-content:center;color:#555}
.letter{font-weight:bold;font-size:14px}
.about p{margin:2px 0}
.answer{font-weight:bold;font-size:17px}
.outcome,.credit{font-size:13px}
.doubt-note{font-weight:bold;color:#8a5200;font-size:13px}
.tools{display:flex;flex-wrap:wrap;gap:6px;margin-top:6px}
.tools input[type=text]{width:100%;box-sizing:border-box}
.tools form{flex:1 1 100%;margin:0}
.drop{flex:1 1 100%;border:2px dashed #999;border-radius:4px;padding:4px;font-size:12px}
.drop.over{border-color:#1a5fb4;background:#e8f0fb}
.status{font-size:13px;min-height:1.3em}
.status.bad{color:#b3261e}
#done{position:fixed;right:16px;bottom:12px;font-size:16px;padding:8px 20px}
.finished .tools,.finished #done{display:none}
#finished{display:none;font-weight:bold;color:#1b5e20;font-size:17px}
.finished #finished{display:block}
audio{width:100%}
)";

// Loads pictures and sound with the secret, sends each change and puts the
// answer's row in place of the old, and takes the keys.
constexpr std::string_view script = R"JS((() => {
  const secret = new URLSearchParams(location.search).get("t") || sessionStorage.getItem("vinegrid-secret");
  if (secret) sessionStorage.setItem("vinegrid-secret", secret);
  history.replaceState(null, "", "/");
  const headers = { "X-Vinegrid-Secret": secret || "" };
  const undo = {};
  let current = null;
  let finished = false;
  const load = async (element) => {
    try {
      const answer = await fetch(element.dataset.src, { headers });
      if (answer.ok) element.src = URL.createObjectURL(await answer.blob());
    } catch (error) {}
  };
  const status = (row, text, bad) => {
    const line = row.querySelector(".status");
    line.textContent = text;
    line.classList.toggle("bad", !!bad);
  };
  const finish = () => {
    finished = true;
    document.body.classList.add("finished");
  };
  const focusRow = (row) => {
    if (!row) return;
    if (current) current.classList.remove("current");
    current = row;
    row.classList.add("current");
    row.scrollIntoView({ block: "nearest" });
  };
  const send = async (row, path, body, type) => {
    if (finished) return;
    status(row, "Working\u2026");
    row.classList.add("busy");
    let answer;
    try {
      const reply = await fetch(path, { method: "POST", headers: { ...headers, "Content-Type": type }, body });
      answer = await reply.json().catch(() => ({ ok: false, message: "Refused (" + reply.status + ")" }));
    } catch (error) {
      answer = { ok: false, message: "The program does not answer: the round is finished or it was closed." };
    }
    row.classList.remove("busy");
    if (answer.finished) finish();
    if (answer.row) {
      const holder = document.createElement("template");
      holder.innerHTML = answer.row;
      const fresh = holder.content.firstElementChild;
      const wasCurrent = current === row;
      row.replaceWith(fresh);
      prepare(fresh);
      if (wasCurrent) focusRow(fresh);
      row = fresh;
    }
    status(row, answer.message || "", !answer.ok);
    return answer.ok;
  };
  const change = (row, line) =>
    send(row, "/change", JSON.stringify({ question: Number(row.dataset.number), line }), "application/json");
  const take = async (row, letter) => {
    if (await change(row, letter)) undo[row.dataset.number] = letter;
  };
  const upload = (row, file) => {
    if (!file) return;
    if (file.size > 25 * 1024 * 1024) return status(row, "Refused: larger than 25 MB", true);
    const name = encodeURIComponent(file.name || "pasted picture.png");
    send(row, "/upload?question=" + row.dataset.number + "&name=" + name, file, "application/octet-stream");
  };
  const prepare = (row) => {
    row.querySelectorAll("[data-src]").forEach(load);
    row.addEventListener("click", () => focusRow(row));
    row.querySelectorAll(".alt").forEach((figure) => {
      figure.addEventListener("click", () => take(row, figure.dataset.letter));
    });
    const on = (selector, event, act) => {
      const element = row.querySelector(selector);
      if (element) element.addEventListener(event, act);
    };
    on(".card-button", "click", () => change(row, "card"));
    on(".later-button", "click", () => change(row, "later"));
    const words = (form, prefix) => (event) => {
      event.preventDefault();
      const text = form().value.trim();
      if (text) change(row, prefix + text);
    };
    on(".search", "submit", words(() => row.querySelector(".search input"), "? "));
    on(".address", "submit", words(() => row.querySelector(".address input"), ""));
    on(".at", "submit", words(() => row.querySelector(".at input"), "at "));
    on(".drop input", "change", (event) => upload(row, event.target.files[0]));
    const drop = row.querySelector(".drop");
    if (drop) {
      drop.addEventListener("dragover", (event) => {
        event.preventDefault();
        drop.classList.add("over");
      });
      drop.addEventListener("dragleave", () => drop.classList.remove("over"));
      drop.addEventListener("drop", (event) => {
        event.preventDefault();
        drop.classList.remove("over");
        upload(row, event.dataTransfer.files[0]);
      });
    }
  };
  document.querySelectorAll(".row").forEach(prepare);
  focusRow(document.querySelector(".row"));
  document.addEventListener("paste", (event) => {
    const file = [...event.clipboardData.files].find((item) => item.type.startsWith("image/"));
    if (file && current && current.querySelector(".drop")) {
      event.preventDefault();
      upload(current, file);
    }
  });
  document.addEventListener("keydown", (event) => {
    if (finished || event.ctrlKey || event.metaKey || event.altKey) return;
    if (event.target.closest("input, textarea")) {
      if (event.key === "Escape") event.target.blur();
      return;
    }
    const rows = [...document.querySelectorAll(".row")];
    const at = rows.indexOf(current);
    const key = event.key;
    if (key === "ArrowDown" || key === "j") focusRow(rows[Math.min(at + 1, rows.length - 1)]);
    else if (key === "ArrowUp" || key === "k") focusRow(rows[Math.max(at - 1, 0)]);
    else if (!current) return;
    else if (/^[b-h]$/.test(key) && current.querySelector('.alt[data-letter="' + key + '"]')) take(current, key);
    else if (key === "c" && current.querySelector(".card-button")) change(current, "card");
    else if (key === "u" && undo[current.dataset.number]) take(current, undo[current.dataset.number]);
    else if (key === "/" && current.querySelector(".search input")) current.querySelector(".search input").focus();
    else return;
    event.preventDefault();
  });
  // One request waits for the end of the round, however it comes.
  (async () => {
    for (;;) {
      let answer;
      try {
        answer = await fetch("/wait", { headers });
      } catch (error) {
        return finish();
      }
      if (!answer.ok) return;
      if ((await answer.json()).finished) return finish();
    }
  })();
  document.getElementById("done").addEventListener("click", async () => {
    try {
      await fetch("/done", { method: "POST", headers: { ...headers, "Content-Type": "application/json" }, body: "{}" });
    } catch (error) {}
    finish();
  });
})();
)JS";

// The position in Alternatives alone fixes a picture's letter. The script sends data-letter back
// as the whole change line, and the preview route turns the letter into an index by counting from
// b, so alternativeLetter must keep giving b for index 0. The surrounding div is written even when
// there are no alternatives, as it is the third column of the row's grid.
void appendAlternatives(std::string& page, std::size_t number, const Entry& question) {
  page.append("<div class=\"alts\">\n");
  for (std::size_t index = 0; index < question.Alternatives.size(); ++index) {
    const LabelledCandidate& other = question.Alternatives[index];
    const std::string letter(1, alternativeLetter(index));
    page.append("<figure class=\"alt\" tabindex=\"0\" data-letter=\"").append(letter).append("\">");
    // Without a preview the figure gets a text box of the same size instead of an img, as the
    // preview route answers not found for an empty name. The figure keeps its letter, so it can
    // still be taken.
    if (other.Preview.empty()) {
      page.append("<div class=\"none\">no preview</div>");
    } else {
      // The address goes in data-src, not src. A plain src request would carry no secret header,
      // and the page's policy lets images come from blobs only, so the script fetches the address
      // and sets src itself. For question 7 and letter c this writes /preview/7/c, which the
      // server reads as index 2 - 1 = 1.
      page.append("<img data-src=\"/preview/")
          .append(std::to_string(number))
          .append("/")
          .append(letter)
          .append("\" alt=\"")
          .append(letter)
          .append("\">");
    }
    page.append("<figcaption><span class=\"letter\">").append(letter).append("</span>");
    // The size is declared in the condition so that an empty text from sizeText adds nothing, not
    // even the space before it.
    if (const std::string size = sizeText(other.Picked.Width, other.Picked.Height); !size.empty()) {
      page.append(" ").append(size);
    }
    // The source is text from outside the page and also reaches the browser through innerHTML when
    // a row is replaced, so it must be escaped here.
    page.append("<br>").append(escapeHTML(other.Source)).append("</figcaption></figure>\n");
  }
  page.append("</div>\n");
}

// The class names are the script's only hooks: it looks up card-button, search, address and drop
// to attach its handlers, and the keys and pasting test for the same elements. A name changed here
// must change in the script and the style too. The accept list only narrows the file dialog; the
// upload route decides by the bytes it gets.
void appendPictureTools(std::string& page) {
  page.append(
      "<div class=\"tools\"><button type=\"button\" class=\"card-button\">Label card (c)</button>\n"
      "<form class=\"search\"><input type=\"text\" maxlength=\"200\" placeholder=\"Search with other words "
      "(/)\"></form>\n"
      "<form class=\"address\"><input type=\"text\" maxlength=\"2000\" placeholder=\"A picture's web "
      "address\"></form>\n"
      "<label class=\"drop\">Drop a picture here, paste one, or pick one: <input type=\"file\" "
      "accept=\"image/jpeg,image/png\"></label></div>\n");
}

// The button sends the line "later" and the form sends "at " with the typed time, so 1:05 becomes
// "at 1:05". Having no card button and no drop area here is what makes the c key and pasting do
// nothing on a clip's row.
void appendClipTools(std::string& page) {
  page.append(
      "<div class=\"tools\"><button type=\"button\" class=\"later-button\">Next loudest part</button>\n"
      "<form class=\"at\"><input type=\"text\" maxlength=\"9\" placeholder=\"Start at "
      "(1:05)\"></form></div>\n");
}

}  // namespace

// Serves both the first page and the answer to each change, where the script puts the new row in
// place of the old one. It must therefore give exactly one root element, since the script takes
// only the first element of the answer. The section's children, in order, fill the grid's three
// columns: figure, about, alternatives.
std::string choosingRow(std::size_t number, const Entry& question) {
  const bool failed = isFailure(question);
  const std::string doubt = doubtOf(question);
  // The class attribute stays open until the id is written, so each added class begins with a
  // space: a failed question with a doubt gives "row failed doubt". Both classes set the left
  // border, and the style names failed last, so its colour wins.
  std::string page = "<section class=\"row";
  if (failed) page.append(" failed");
  if (!doubt.empty()) page.append(" doubt");
  if (question.Song) page.append(" song");
  const std::string id = std::to_string(number);
  // The script reads data-number for every request it sends about this row, so it must be the same
  // number, counted from 1, that the server looks up.
  page.append("\" id=\"q").append(id).append("\" data-number=\"").append(id).append("\">\n");
  page.append("<figure class=\"own\">");
  // The figure is written even when it stays empty, for a failed song or a question without a
  // picture. Leaving it out would move the text into the picture's column.
  if (question.Song) {
    if (!failed) page.append("<audio controls data-src=\"/audio/").append(id).append("\"></audio>");
  } else if (hasQuestionPicture(question)) {
    // As with the previews, the script loads this address with the secret. The answer stands
    // inside a quoted attribute here, so it has to be escaped.
    page.append("<img data-src=\"/picture/")
        .append(id)
        .append("\" alt=\"")
        .append(escapeHTML(question.Answer));
    page.append("\">");
  }
  page.append("</figure>\n<div class=\"about\">\n");
  appendParagraph(page, "number", id);
  appendParagraph(page, "clue", question.Clue);
  appendParagraph(page, "answer", question.Answer);
  appendOutcome(page, question);
  if (!doubt.empty()) appendParagraph(page, "doubt-note", doubt);
  // Songs get an empty text in place of attentionOf, so this note is for pictures only. It can
  // follow the doubt note in the same style, but it does not give the row the doubt class, which
  // depends on doubtOf alone.
  if (const std::string attention = question.Song ? std::string() : attentionOf(question);
      !attention.empty()) {
    appendParagraph(page, "doubt-note", attention);
  }
  // A clip is tested first, so a row never has both sets of tools. A question that is neither gets
  // none, which the script allows for by skipping elements it does not find.
  if (question.Clip) {
    appendClipTools(page);
  } else if (takesPictures(question)) {
    appendPictureTools(page);
  }
  // Every row needs this paragraph, even while it is empty: the script writes "Working…" and the
  // outcome of each change into it without first checking that it exists.
  page.append("<p class=\"status\" role=\"status\"></p>\n</div>\n");
  appendAlternatives(page, number, question);
  page.append("</section>\n");
  return page;
}

// The nonce must be the one given to choosingPolicy for the same answer, or the browser refuses
// both the style and the script. It is written unescaped into two attributes, so it has to be
// plain text such as hex digits.
std::string choosingPage(std::string_view folderName, const std::vector<Entry>& round,
                         std::string_view nonce) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>";
  // The escaped bytes are a dash in UTF-8, matching the charset declared above. The space after
  // the last one also ends the escape; without it the c of "choose" would be read as another hex
  // digit.
  page.append(escapeHTML(folderName)).append(" \xE2\x80\x94 choose</title>\n<style nonce=\"");
  page.append(nonce).append("\">").append(style).append("</style>\n</head>\n<body>\n<h1>");
  page.append(escapeHTML(folderName)).append("</h1>\n");
  // These keys repeat the script's keydown handler and must change with it. Its letters stop at h,
  // so an eighth alternative, should there be one, can be clicked but has no key. The second
  // paragraph stays hidden until the script marks the body as finished.
  page.append(
      "<p class=\"how\">Click another picture to take it, or use the keys: j and k (or the arrows) move "
      "between "
      "questions, b to h take a picture, c draws the label card, / searches with other words, u puts back "
      "the "
      "picture before the last change. Drop or paste a picture of your own on a question. Every change is "
      "written at once.</p>\n<p id=\"finished\">The round is finished: the program takes no more "
      "changes.</p>\n");
  // Rows are numbered from 1 and the server takes the 1 off again, so the third entry, at index 2,
  // is question 3.
  for (std::size_t index = 0; index < round.size(); ++index)
    page.append(choosingRow(index + 1, round[index]));
  // The script runs as soon as it is read and looks up the rows and the Done button at once, so it
  // must come after them. In the head it would find neither.
  page.append("<button type=\"button\" id=\"done\">Done</button>\n<script nonce=\"");
  page.append(nonce).append("\">").append(script).append("</script>\n</body>\n</html>\n");
  return page;
}

// The single quotes belong to the policy's syntax: the nonce ab12 gives script-src 'nonce-ab12'.
std::string choosingPolicy(std::string_view nonce) {
  const std::string allowed = "'nonce-" + std::string(nonce) + "'";
  // Pictures and sound are allowed as blobs only, because the script turns each fetched answer
  // into an object URL. Forms may go nowhere, which suits the search, address and time boxes: the
  // script stops their submit and sends a request itself. The last three directives do not fall
  // back to default-src, so each has to be named.
  return "default-src 'none'; script-src " + allowed + "; style-src " + allowed +
         "; img-src blob:; media-src blob:; connect-src 'self'; base-uri 'none'; form-action 'none'; "
         "frame-ancestors 'none'";
}

}  // namespace vg
