#pragma once

#include <string>
#include <string_view>

// The skin pictures as Qt resources.
//
// The target pm_skin_resources compiles every BMP file that skingen writes into the program,
// under the resource prefix "/skin". Linking it is all that is needed:
//
//     target_link_libraries(pagememo PRIVATE pm_skin_resources)
//
// and the program then loads, for instance, QImage(":/skin/imgTitle.bmp"). The resource data
// is an object library that Qt's CMake functions hand on to the executable itself, even when
// it is linked through another static library (a GUI test's, say), so the linker never drops
// it and no Q_INIT_RESOURCE call is needed.

/// The resource path of the skin picture held in `fileName`, e.g. ":/skin/imgTitle.bmp".
std::string SkinResourcePath(std::string_view fileName);
