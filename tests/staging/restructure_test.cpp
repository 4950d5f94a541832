#include "staging/restructure.h"

#include <gtest/gtest.h>
