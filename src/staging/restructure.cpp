#include "staging/restructure.h"
