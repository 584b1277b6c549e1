#include "base/session.h"
#include "graphics/views.h"
