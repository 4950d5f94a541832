// Tests of what only one system has skip themselves on the other, saying why.
#pragma once

#include <gtest/gtest.h>

#ifdef _WIN32
#define SKIP_ON_WINDOWS(why) GTEST_SKIP() << "not on Windows: " << (why)
#else
#define SKIP_ON_WINDOWS(why) static_cast<void>(0)
#endif

// A Wine prefix is read by the Linux build only: on Windows the drive letters and the registry
// are the system's own. (Its fixtures are also built on symbolic links, which Windows lacks.)
#define SKIP_WINE_PREFIX_ON_WINDOWS() \
  SKIP_ON_WINDOWS(                    \
      "a Wine prefix is read by the Linux build; Windows has its own drives and registry")

// Folders shared between users are told by their permission bits on Linux; on Windows each user's
// "Temp" is under their own profile and a folder's sharing lies in its access list.
inline constexpr const char* kEachUsersOwnTemp =
    "each user has a temporary folder of their own under the profile";
