#include "previews.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "decode.h"
#include "image_support.h"
#include "round.h"
#include "support.h"
#include "web_support.h"

namespace fs = std::filesystem;

namespace vg {
namespace {

TEST(PreviewName, SixteenHexDigitsOfTheAddressTheSameOnEverySystem) {
  // FNV-1a of the address: fixed values, so that pages made on two systems
  // name their previews alike.
  EXPECT_EQ(previewName(""), "cbf29ce484222325.jpg");
  EXPECT_EQ(previewName("a"), "af63dc4c8601ec8c.jpg");
  // A hash with leading zero bits keeps all sixteen digits.
  EXPECT_EQ(previewName("https://example.org/40.jpg"), "022de3f32fc526b8.jpg");
  EXPECT_EQ(previewName("https://example.org/a.jpg"), previewName("https://example.org/a.jpg"));
  EXPECT_NE(previewName("https://example.org/a.jpg"), previewName("https://example.org/a.jpg?1"));
}

TEST(RemoveUnusedPreviews, OnlyTheProgramsOwnUnusedPreviewsGo) {
  const std::string shown = previewName("https://example.org/shown.jpg");
  const std::string unused = previewName("https://example.org/unused.jpg");
  const std::string zeroLed = previewName("https://example.org/40.jpg");
  const struct {
    const char* what;
    std::vector<std::string> there;  // a name ending in "/" is a folder
    std::set<std::string> shown;
    std::optional<std::vector<std::string>> left;  // nothing: the folder is gone
  } cases[] = {
      {"none shown: the folder goes with them", {shown, unused, zeroLed}, {}, std::nullopt},
      {"a shown preview stays", {shown, unused, zeroLed}, {shown}, std::vector<std::string>{shown}},
      {"the host's own files stay, and the folder with them",
       {unused, "notes.txt", "holiday.jpg", "0123456789ABCDEF.jpg", "0123456789abcde.jpg",
        "0123456789abcdef0.jpg", "0123456789abcdef.jpeg", "0123456789abcdeg.jpg", "fedcba9876543210 (1).jpg",
        "fedcba9876543210.jpg/"},
       {},
       std::vector<std::string>{"0123456789ABCDEF.jpg", "0123456789abcde.jpg", "0123456789abcdef.jpeg",
                                "0123456789abcdef0.jpg", "0123456789abcdeg.jpg", "fedcba9876543210 (1).jpg",
                                "fedcba9876543210.jpg", "holiday.jpg", "notes.txt"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempFolder folder;
    const std::string out = (folder / "REZA_Quiz").string();
    const fs::path previews = previewFolderPath(out);
    for (const std::string& name : c.there) {
      if (name.ends_with('/')) {
        fs::create_directories(previews / name);
      } else {
        test::writeFile(previews / name);
      }
    }
    removeUnusedPreviews(out, c.shown);
    ASSERT_EQ(fs::exists(previews), c.left.has_value());
    if (!c.left) continue;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(previews))
      left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, *c.left);
  }
}

TEST(MakePreviews, MadeFromPicturesAloneAndReusedWithoutARequest) {
  test::LocalServices local;
  test::TempFolder folder;
  const std::string out = (folder / "REZA_Quiz").string();
  const std::string files = local.server.url() + "/files/";
  local.server.reply("/files/photo.jpg", test::Reply{200, test::noiseJPEG(400, 300), "image/jpeg"});
  local.server.reply("/files/page.jpg", test::Reply{200, "<html><body>Sign in</body></html>", "image/jpeg"});
  local.server.reply("/files/kept.jpg", test::Reply{200, test::noiseJPEG(400, 300), "image/jpeg"});
  test::writeFile(fs::path(previewFolderPath(out)) / previewName(files + "kept.jpg"),
                  "made by an earlier run");

  std::vector<LabelledCandidate> others;
  for (const char* name : {"photo.jpg", "page.jpg", "kept.jpg", "photo.jpg"}) {
    others.push_back({"openverse: Widget", {.URL = files + name}});
  }
  std::vector<LabelledCandidate*> pointers;
  for (LabelledCandidate& other : others) pointers.push_back(&other);
  EXPECT_EQ(makePreviews(local.services(), out, pointers), 3u);

  const std::string made = previewName(files + "photo.jpg");
  EXPECT_EQ(others[0].Preview, made);
  EXPECT_EQ(others[1].Preview, "");
  EXPECT_EQ(others[2].Preview, previewName(files + "kept.jpg"));
  EXPECT_EQ(others[3].Preview, made);
  const auto preview = decodePreview(test::readFile(fs::path(previewFolderPath(out)) / made), 1000);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->Width, previewSide);
  EXPECT_EQ(preview->Height, 180);
  // No file of what did not decode, one request for a picture offered
  // twice, none for the preview already there.
  EXPECT_FALSE(fs::exists(fs::path(previewFolderPath(out)) / previewName(files + "page.jpg")));
  std::vector<std::string> asked;
  for (const test::LoggedRequest& request : local.server.requests()) asked.push_back(request.Path);
  std::sort(asked.begin(), asked.end());
  EXPECT_EQ(asked, (std::vector<std::string>{"/files/page.jpg", "/files/photo.jpg"}));
}

}  // namespace
}  // namespace vg
