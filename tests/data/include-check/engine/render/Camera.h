#pragma once
#include "engine/core/Good.h"
