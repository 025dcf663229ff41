/*
 * Reads the INSTALLPATH value under the product's registry key as a directory path.
 */
#include "analysis/InstallPath.h"

#include "platform/Registry.h"

namespace quibo {

std::string installPath()
{
    return platform::pathFromRegistry(platform::readRegistryString(platform::PRODUCT_KEY, INSTALLPATH));
}

}  // namespace quibo
