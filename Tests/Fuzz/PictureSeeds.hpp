#pragma once

// Small JPEG and PNG files in the forms the thumbnail readers take and leave: baseline and
// progressive JPEG, colour and grey, with an EXIF orientation; PNG in colour, grey, palette and
// interlaced.

#include <string>
#include <vector>

std::vector<std::string> pictureSeeds();
