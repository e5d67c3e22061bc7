#include "climate_codec.h"
