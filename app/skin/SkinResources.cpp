/*
 * Prepends the skin's resource prefix to a file name, unchecked.
 */
#include "SkinResources.h"

std::string SkinResourcePath(std::string_view fileName)
{
    // The leading colon makes Qt look in compiled-in resources.
    constexpr std::string_view Prefix = ":/skin/";
    std::string path(Prefix);
    path += fileName;
    return path;
}
