/*
 * Follows a photo's credit from the JSON a web service answers, through the cleaning of its HTML,
 * to the texts a user sees and the XMP packet inside a saved JPEG. fileCreditOf and
 * openverseCreditOf build a Credit, reuseOf judges it, and rightsStatement and creditsLine word
 * it. creditXMP writes it out, and creditFromXMP has to read the same six fields back. The first
 * tests work on recorded and handwritten answers, the later ones on Credit values filled in
 * directly. The two XMP tests also ask outside programs and skip that part when the program cannot
 * be run.
 */
#include "credit.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "decode.h"
#include "image_support.h"
#include "markup.h"
#include "save.h"
#include "sources.h"
#include "support.h"
#include "text.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

nlohmann::json fixtureJSON(const std::string& name) { return nlohmann::json::parse(test::fixture(name)); }

TEST(FileCredit, RecordedAnswersOfEveryShape) {
  // The Credit rows are filled by position: title, author, licence, licence address, source page,
  // service. Reordering the members of Credit would still compile but shift these strings. The
  // service stays empty here and is not compared.
  const struct {
    std::string fixture;
    Credit expected;
    Reuse reuse;
  } cases[] = {
      {"enwiki_fv2_extmetadata_Mark_Selby_cc-by-sa-4.0.json",
       {"Mark Selby at Snooker German Masters (DerHexer) 2015-02-04 02", "DerHexer", "CC BY-SA 4.0",
        "http://creativecommons.org/licenses/by-sa/4.0", "", ""},
       Reuse::Free},
      // Two list items; "Bea" and "o" are two links of one name.
      {"enwiki_fv2_extmetadata_Douglas_adams_portrait_cropped_cc-by-sa-2.0.json",
       {"Douglas adams portrait cropped",
        "Douglas_adams_portrait.jpg: michael hughes from berlin, germany; derivative work: Beao",
        "CC BY-SA 2.0", "https://creativecommons.org/licenses/by-sa/2.0",
        "https://commons.wikimedia.org/wiki/File:Douglas_adams_portrait_cropped.jpg", ""},
       Reuse::Free},
      // Format version 1 under "-1", only the filtered fields: the title
      // comes from the file page's.
      {"enwiki_rawcontinue_extmetadata_filter_Dog_morphological_variation_cc0.json",
       {"Dog morphological variation", "Mary Bloom, American Kennel Club", "CC0",
        "http://creativecommons.org/publicdomain/zero/1.0/deed.en",
        "https://commons.wikimedia.org/wiki/File:Dog_morphological_variation.png", ""},
       Reuse::Free},
      // A line break, a red link with "&amp;", an interwiki link; no
      // licence address.
      {"commons_extmetadata_Albert_Einstein_Head_public_domain.json",
       {"Albert Einstein Head",
        "Photograph by Orren Jack Turner, Princeton, N.J. Modified with Photoshop by PM_Poon and later by "
        "Dantadd.",
        "Public domain", "", "https://commons.wikimedia.org/wiki/File:Albert_Einstein_Head.jpg", ""},
       Reuse::Free},
      // Not free, and no author, description or licence address at all.
      {"ASSEMBLED_enwiki_extmetadata_local_fair_use_nonfree.json",
       {"Example non-free logo", "", "Fair use (not free)", "",
        "https://en.wikipedia.org/wiki/File:Example_non-free_logo.png", ""},
       Reuse::NotFree},
  };
  for (const auto& c : cases) {
    const auto credit = fileCreditOf(fixtureJSON("commons_extmetadata/" + c.fixture));
    ASSERT_TRUE(credit) << c.fixture;
    EXPECT_EQ(credit->Title, c.expected.Title) << c.fixture;
    EXPECT_EQ(credit->Author, c.expected.Author) << c.fixture;
    EXPECT_EQ(credit->Licence, c.expected.Licence) << c.fixture;
    EXPECT_EQ(credit->LicenceURL, c.expected.LicenceURL) << c.fixture;
    EXPECT_EQ(credit->SourcePage, c.expected.SourcePage) << c.fixture;
    // The public domain row is Free with an empty licence address, so the judgement cannot hang on
    // that address; the fair use row is NotFree although its licence name is filled.
    EXPECT_EQ(reuseOf(*credit), c.reuse) << c.fixture;
  }

  // The ten photographers of a collage, every one of them named.
  const auto collage = fileCreditOf(fixtureJSON(
      "commons_extmetadata/enwiki_rawcontinue_extmetadata_filter_Collage_of_Nine_Dogs_cc-by-sa-3.0.json"));
  ASSERT_TRUE(collage);
  EXPECT_EQ(collage->Title, "Collage of Nine Dogs");
  EXPECT_EQ(collage->Licence, "CC BY-SA 3.0");
  // Only the first two names are pinned in their order; the others need merely occur somewhere in
  // the author text.
  EXPECT_TRUE(
      collage->Author.starts_with("YellowLabradorLooking_new.jpg: *derivative work: Djmirko (talk); "
                                  "YellowLabradorLooking.jpg: User:Habj; "))
      << collage->Author;
  for (const char* name :
       {"Pharaoh Hound", "ALMM", "Ed Garcia from United States", "boxercab", "AleR", "Tobycat", "ToB",
        "DanDee Shots", "derivative work: December21st2012Freak (talk)"}) {
    EXPECT_NE(collage->Author.find(name), std::string::npos) << name;
  }

  // Answers without the file's metadata say nothing; members of other
  // kinds than expected are passed over.
  for (const char* body : {R"j({})j", R"j({"query": {"pages": {"-1": {"missing": ""}}}})j",
                           R"j({"query": {"pages": [{"imageinfo": [{"url": "https://u/x.jpg"}]}]}})j",
                           R"j({"query": "x"})j", R"j([1])j"}) {
    // The bodies are valid JSON that breaks off at different depths: no query, a page without
    // imageinfo, imageinfo without extmetadata, a string as the query, an array at the top. Each
    // must give an empty optional; an exception would fail the test as well.
    EXPECT_FALSE(fileCreditOf(nlohmann::json::parse(body))) << body;
  }
  const auto odd = fileCreditOf(nlohmann::json::parse(
      R"j({"query": {"pages": [{"title": "File:A b.JPEG", "imageinfo": [{"extmetadata": {
          "Artist": {"value": 7}, "LicenseShortName": "CC BY", "LicenseUrl": {"value": "javascript:alert(1)"},
          "NonFree": {"value": "false"}}}]}]}})j"));
  ASSERT_TRUE(odd);
  // The title falls back to the page's, losing "File:" and the extension in capitals. The number 7
  // is taken as text, whereas a bare string in place of an object with a "value" counts as absent,
  // and so does an address with a javascript scheme. With no licence name left, NonFree "false"
  // alone does not make the file Free.
  EXPECT_EQ(odd->Title, "A b");
  EXPECT_EQ(odd->Author, "7");
  EXPECT_EQ(odd->Licence, "");
  EXPECT_EQ(odd->LicenceURL, "");
  EXPECT_EQ(reuseOf(*odd), Reuse::Unknown);
}

TEST(FileCredit, HostileTextComesOutHarmlessAndShort) {
  // Control characters turn into spaces and runs of spaces shrink to one, so \x7F followed by
  // U+0085 leaves a single gap, while noncharacters such as U+FFFE vanish without one. Tags go
  // before entities are decoded, so an escaped b tag survives as visible text. Unknown entities
  // stay as written; &#0; and invalid UTF-8 become U+FFFD.
  const struct {
    std::string html, text;
  } cases[] = {
      {"<script>alert('x')</script>Jane <SCRIPT type=x>document.cookie</SCRIPT>Doe", "Jane Doe"},
      {"<img src=x onerror=alert(1)>Jane", "Jane"},
      {"<a href=\"javascript:alert(1)\">Jane</a> <style>a{}</style>Doe", "Jane Doe"},
      {"Ja\x01ne\x1B[31m Doe\x7F\xC2\x85!", "Ja ne [31m Doe !"},
      {"\u202Eeod enaJ\u200B\u2066", "eod enaJ"},
      {"&lt;b&gt;Jane &amp; Joe&#39;s &#x263A; &#0; &bogus; &", "<b>Jane & Joe's \u263A \uFFFD &bogus; &"},
      {"Jane <b>unclosed", "Jane unclosed"},
      {"Jane <a href=\"x\"", "Jane"},
      {"<script>never ends", ""},
      {"Zu\u0308rich \xFF", "Z\u00FCrich \uFFFD"},
      {"Jane <!-- a note > with a sign --> Doe<!---->", "Jane Doe"},
      {"Jane <!-- never closed <b>Doe</b>", "Jane"},
      {"Ja\uFFFEne \uFDD0Doe\uFFFF\U0001FFFF", "Jane Doe"},
  };
  for (const auto& c : cases) EXPECT_EQ(htmlText(c.html, 300), c.text) << c.html;

  // Each round adds 26 bytes, of which 9 are visible once cleaned ("Jane Doe "), so over 34,000
  // characters remain and the limit of 300 must do the cutting.
  std::string huge;
  while (huge.size() < 100'000) huge += "<a href=\"x\">Jane\x07 Doe</a> ";
  const std::string cut = htmlText(huge, 300);
  EXPECT_LE(countCharacters(cut), 300u);
  EXPECT_TRUE(cut.starts_with("Jane Doe Jane Doe")) << cut;
  // The cut falls between words, so either word may come last, and the ellipsis counts within the
  // 300 checked above.
  EXPECT_TRUE(cut.ends_with("Doe\u2026") || cut.ends_with("Jane\u2026")) << cut;

  const auto credit = fileCreditOf(nlohmann::json::parse(R"j({"query": {"pages": [{"imageinfo": [{
      "descriptionurl": "https://c/wiki/File:A\"onmouseover=\"x",
      "extmetadata": {"Artist": {"value": )j" + nlohmann::json(huge).dump() +
                                                         R"j(},
                      "LicenseShortName": {"value": "<b>CC</b> BY\u0000"},
                      "LicenseUrl": {"value": "//creativecommons.org/licenses/by/4.0"}}}]}]}})j"));
  ASSERT_TRUE(credit);
  EXPECT_LE(countCharacters(credit->Author), 600u);
  // The tags and the NUL are gone from the licence name, and an address beginning with "//" gets
  // https in front. A source page with quotation marks in it is dropped whole rather than
  // repaired.
  EXPECT_EQ(credit->Licence, "CC BY");
  EXPECT_EQ(credit->LicenceURL, "https://creativecommons.org/licenses/by/4.0");
  EXPECT_EQ(credit->SourcePage, "");
}

TEST(OpenverseCredit, EveryResultKeepsItsOwn) {
  const auto candidates =
      openverseURLsOf(fixtureJSON("openverse/images_q-dom-quixote_license-by_jpg_flickr.json"));
  ASSERT_EQ(candidates.size(), 1u);
  const Credit& credit = candidates[0].Attribution;
  EXPECT_EQ(credit.Title, "000742 - Alcal\u00E1 de Henares");
  EXPECT_EQ(credit.Author, "M.Peinado");
  EXPECT_EQ(credit.Licence, "CC BY 2.0");
  EXPECT_EQ(credit.LicenceURL, "https://creativecommons.org/licenses/by/2.0/");
  EXPECT_EQ(credit.SourcePage, "https://www.flickr.com/photos/12066793@N05/2992443258");
  EXPECT_EQ(credit.Via, viaOpenverse);
  EXPECT_TRUE(candidates[0].CreditRequest.empty());  // nothing more to ask

  const struct {
    std::string code, version, name;
  } licences[] = {{"by", "2.0", "CC BY 2.0"},      {"by-sa", "4.0", "CC BY-SA 4.0"},
                  {"cc0", "1.0", "CC0 1.0"},       {"pdm", "1.0", "Public Domain Mark 1.0"},
                  {"BY-NC-ND", "", "CC BY-NC-ND"}, {"", "2.0", ""}};
  // The version is added with a space only when there is one, so BY-NC-ND gets no trailing blank.
  // An empty code gives an empty name even if a version is known.
  for (const auto& l : licences) EXPECT_EQ(openverseLicence(l.code, l.version), l.name) << l.code;

  // Titles and names come as their sources wrote them, markup included.
  const Credit marked = openverseCreditOf(
      nlohmann::json::parse(R"j({"title": "Barn <i>owl</i> &amp; moon", "creator": "<b>Sam</b> Roe"})j"));
  EXPECT_EQ(marked.Title, "Barn owl & moon");
  EXPECT_EQ(marked.Author, "Sam Roe");

  // Null for the creator and a number for the licence address must not throw, and a missing
  // licence is Unknown rather than NotFree.
  const Credit bare = openverseCreditOf(nlohmann::json::parse(R"j({"creator": null, "license_url": 5})j"));
  EXPECT_EQ(bare.Author, "");
  EXPECT_EQ(reuseOf(bare), Reuse::Unknown);
}

TEST(CreditTexts, WhatAHostShows) {
  const Credit selby{"Mark Selby",
                     "DerHexer",
                     "CC BY-SA 4.0",
                     "http://creativecommons.org/licenses/by-sa/4.0",
                     "https://commons.wikimedia.org/wiki/File:Mark_Selby.jpg",
                     std::string(viaCommons)};
  const Credit pokemon{"", "", "", "", "https://raw.example.org/25.png", std::string(viaPokeAPI)};
  // Differs from the PokeAPI credit only in source page and service, yet is worded "licence
  // unknown" instead of "no licence given".
  const Credit unknown{
      "", "", "", "", "https://commons.wikimedia.org/wiki/File:T.jpg", std::string(viaCommons)};
  // With neither address, the line must end after the service: no empty brackets behind the
  // licence and no colon without a link.
  const Credit fairUse{"Logo", "", "Fair use (not free)", "", "", std::string(viaWikipedia)};
  const struct {
    Credit credit;
    std::string rights, line;
  } cases[] = {
      {selby, "Photo: DerHexer, CC BY-SA 4.0, via Wikimedia Commons",
       "Snooker: \"Mark Selby\" by DerHexer, CC BY-SA 4.0 (http://creativecommons.org/licenses/by-sa/4.0), "
       "via Wikimedia Commons: https://commons.wikimedia.org/wiki/File:Mark_Selby.jpg"},
      {pokemon, "Photo: author unknown, no licence given, via PokeAPI",
       "Snooker: Photo, author unknown, no licence given, via PokeAPI: https://raw.example.org/25.png"},
      {unknown, "Photo: author unknown, licence unknown, via Wikimedia Commons",
       "Snooker: Photo, author unknown, licence unknown, via Wikimedia Commons: "
       "https://commons.wikimedia.org/wiki/File:T.jpg"},
      {fairUse, "Photo: author unknown, Fair use (not free), via Wikipedia",
       "Snooker: \"Logo\", author unknown, Fair use (not free), via Wikipedia"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rightsStatement(c.credit), c.rights);
    EXPECT_EQ(creditsLine("Snooker", c.credit), c.line);
  }
  // An untitled photo with an author reads "Photo by Me", where the rows above have "Photo, author
  // unknown". The escape character in the first argument becomes a space, as it does in credits.
  EXPECT_EQ(creditsLine("Pa\x1Bris", {"", "Me", "CC0", "", "", ""}), "Pa ris: Photo by Me, CC0");
}

TEST(CreditXMP, ReadBackByExiftoolAndByTheProgram) {
  test::TempFolder folder;
  const auto picture = decodeAndFit(test::noiseJPEG(320, 240));
  ASSERT_TRUE(picture);
  const Credit credit{"Caf\u00E9 <&> \"Le Bon\"",
                      "Jos\u00E9 O'Neil & Co",
                      "CC BY-SA 4.0",
                      "https://creativecommons.org/licenses/by-sa/4.0",
                      "https://commons.wikimedia.org/wiki/File:Caf%C3%A9.jpg?a=1&b=2",
                      std::string(viaCommons)};
  // Both files get the same picture and the same comment, so the packet is their only difference
  // and the byte comparison below can single it out.
  const auto plain = folder / "plain.jpg", credited = folder / "credited.jpg";
  ASSERT_TRUE(saveJPEG(*picture, plain.string(), "commons: Caf\u00E9 https://u/c.jpg"));
  ASSERT_TRUE(saveJPEG(*picture, credited.string(), "commons: Caf\u00E9 https://u/c.jpg", creditXMP(credit)));

  // The same picture, tables and comment: only the XMP segment is added,
  // right after the JFIF one.
  const std::string without = test::readFile(plain), with = test::readFile(credited);
  // Two bytes of start marker, then the JFIF segment: two bytes of marker and sixteen counted by
  // its length field.
  constexpr std::size_t jfifEnd = 2 + 18;
  // The growth in size is the length of the inserted segment. Cutting it out again must give the
  // uncredited file byte for byte.
  const std::string added = with.substr(jfifEnd, with.size() - without.size());
  EXPECT_EQ(with.substr(0, jfifEnd) + with.substr(jfifEnd + added.size()), without);
  EXPECT_TRUE(added.starts_with("\xFF\xE1")) << added.substr(0, 2);

  const auto back = creditFromXMP(jpegXMP(with));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Title, credit.Title);
  EXPECT_EQ(back->Author, credit.Author);
  EXPECT_EQ(back->Licence, credit.Licence);
  EXPECT_EQ(back->LicenceURL, credit.LicenceURL);
  EXPECT_EQ(back->SourcePage, credit.SourcePage);
  EXPECT_EQ(back->Via, credit.Via);
  EXPECT_EQ(jpegComment(with), "commons: Caf\u00E9 https://u/c.jpg");
  // Neither a file without a packet nor a packet without credit fields may come back as a Credit
  // full of empty strings.
  EXPECT_FALSE(creditFromXMP(jpegXMP(without)));
  EXPECT_FALSE(creditFromXMP("<x:xmpmeta><rdf:RDF></rdf:RDF></x:xmpmeta>"));

  // What Explorer shows as Authors and Copyright, read by another program.
  const nlohmann::json tags = test::exiftoolTags(credited);
  // The checks above have already run and their failures still count; only the comparison with
  // exiftool is skipped.
  if (tags.empty()) GTEST_SKIP() << "exiftool could not be run";
  EXPECT_EQ(tags.value("XMP-dc:Creator", ""), credit.Author);
  EXPECT_EQ(tags.value("XMP-dc:Rights", ""),
            "Photo: Jos\u00E9 O'Neil & Co, CC BY-SA 4.0, via Wikimedia Commons");
  EXPECT_EQ(tags.value("XMP-dc:Title", ""), credit.Title);
  EXPECT_EQ(tags.value("XMP-dc:Source", ""), credit.SourcePage);
  EXPECT_EQ(tags.value("XMP-xmpRights:WebStatement", ""), credit.LicenceURL);
  EXPECT_EQ(tags.value("XMP-xmpRights:UsageTerms", ""), credit.Licence);
  EXPECT_EQ(tags.value("XMP-photoshop:Credit", ""), credit.Via);
  EXPECT_EQ(tags.value("File:Comment", ""), "commons: Caf\u00E9 https://u/c.jpg");
  EXPECT_FALSE(tags.contains("ExifTool:Warning")) << tags.dump();
}

TEST(CreditXMP, EveryPacketIsWellFormedXML) {
  test::TempFolder folder;
  const std::string checker = "xmllint";
  if (test::hostShell(checker + " --version > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xmllint could not be run (scripts/setup.sh installs it)";
  }
  // Each hostile text as a service's markup gives it, and as it stands,
  // as a credit read back from another program's packet may hold it.
  const std::string hostile[] = {
      "<script>alert('x')</script>Jane",
      "Ja\x01ne\x1B[31m Doe\x7F\xC2\x85!",
      "\u202Eeod enaJ\u200B\u2066",
      "&lt;b&gt;Jane &amp; Joe&#39;s &#x263A; &#0; &bogus; &",
      "Jane <a href=\"x\"",
      "Jane <!-- a note > with a sign -->",
      "Ja\uFFFEne \uFDD0Doe\uFFFF",
      "]]> <?xml ?> <!DOCTYPE x> \"'",
      "Zu\u0308rich \xFF \xC0\x80",
  };
  // Numbers the files, since the two rounds for each text would otherwise share a name; nine texts
  // give packet0.xml to packet17.xml.
  int index = 0;
  for (const std::string& text : hostile) {
    for (const std::string& author : {htmlText(text, authorLimit), text}) {
      // Puts the text into five of the six fields, the licence address included, so one field
      // written without escaping is enough to fail.
      const Credit credit{author, author, author, "https://l/" + author, "https://s/", author};
      const fs::path file = folder / ("packet" + std::to_string(index++) + ".xml");
      test::writeFile(file, creditXMP(credit));
      // With --noout xmllint parses without printing the document, and status 0 means it was
      // well-formed. On failure the message shows the text and the whole packet.
      EXPECT_EQ(
          test::hostShell(checker + " --noout " + test::shellQuoted(test::hostPath(file)) + " 2> /dev/null"),
          0)
          << text << "\n"
          << test::readFile(file);
    }
  }
}

}  // namespace
}  // namespace vg
