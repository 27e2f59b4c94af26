#pragma once

#include <string>
#include <string_view>

// The skin pictures as Qt resources.
//
// The target pm_skin_resources compiles every BMP file that skingen writes into the program,
// under the resource prefix "/skin". Linking it is all that is needed, directly or through
// the main window's library, which also gives its GUI tests the pictures:
//
//     target_link_libraries(pm_app PUBLIC pm_skin_resources)
//     target_link_libraries(pagememo PRIVATE pm_skin_resources)   # or this, for the program only
//
// and the code then loads, for instance, the picture at SkinResourcePath("imgTitle.bmp"). The
// resource data is an object library that Qt's CMake functions hand on to every executable that
// links it, also through static libraries, so the linker never drops it and no call to register
// the resources is needed.

/// The resource path of the skin picture held in `fileName`, e.g. ":/skin/imgTitle.bmp".
std::string SkinResourcePath(std::string_view fileName);
