#pragma once
#include "mandrel/mandrel_state.h"
