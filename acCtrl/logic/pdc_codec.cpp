#include "pdc_codec.h"
