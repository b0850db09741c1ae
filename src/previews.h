// Previews of the other pictures on the review page: small JPEGs that the
// program makes itself from what it downloads (a page's folder never holds
// bytes as a server sent them: what does not decode as a JPEG or PNG
// picture has no preview), kept in a folder beside the page and named
// after their picture's address.
#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "picture_record.h"
#include "sources.h"

namespace vg {

// The longer side of a preview, in pixels: twice what the page shows, for
// screens with two pixels to a point.
inline constexpr int previewSide = 240;

// How many previews are downloaded at once: their pictures are small and
// many, and one at a time they would wait a round trip each.
inline constexpr std::size_t previewDownloads = 4;

// The preview's file name for the picture at `url`: 16 hex digits of a
// hash of the address, ".jpg".
std::string previewName(std::string_view url);

// Makes the previews of those of `alternatives` (other pictures of the
// round in `outputFolder`) that have none, their Preview set to the file's
// name: one already in the folder is used again; a Commons file's is the
// preview Commons makes (commonsPreviews, one request for up to 50 files);
// any other's comes from the picture's own address, previewDownloads at a
// time. Gives how many of `alternatives` have a preview.
std::size_t makePreviews(const Services& services, const std::string& outputFolder,
                         const std::vector<LabelledCandidate*>& alternatives);

// The preview of the picture in `bytes` (a question's own picture, as it
// becomes an alternative) under the name for `url`; its name, or empty
// when it could not be made.
std::string previewOf(std::string_view bytes, const std::string& outputFolder, std::string_view url);

// Removes the program's previews in the preview folder of `outputFolder`
// that are not among the names `shown`, and the folder when nothing is
// left in it.
void removeUnusedPreviews(const std::string& outputFolder, const std::set<std::string>& shown);

}  // namespace vg
